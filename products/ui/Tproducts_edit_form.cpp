/*
 * Runs the product card window: tabs of editors, each bound to a product column, in front of one
 * ProductCard that holds the row and its state. Typing reaches the card through edited(), and what
 * the card changes comes back through toScreen(), which then redraws header and buttons. m_loading
 * keeps the two directions apart, so filling an editor is not taken for an edit. build() has to
 * run before prepareCard(), since lists and values find their editors by column name. Windows
 * about the product open only once it is stored, and some store pending edits first.
 */
#include "core/ui/frame/RightsWidgets.h"
#include "core/ui/frame/TaskForms.h"
#include "products/ui/Tproducts_edit_form.h"

#include "core/model/session/DataModule.h"
#include "core/ui/frame/VoucherBrowserOpener.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/model/lists/ListChanges.h"
#include "core/types/Money.h"
#include "core/ui/frame/FrameHooks.h"
#include "products/procedures/ProductColumns.h"
#include "products/model/ProductDescriptions.h"
#include "products/ui/TcustomersGroupsAgreementsForProduct_form.h"
#include "products/model/ProductLots.h"
#include "products/ui/ProductCardServices.h"
#include "core/model/grid/IdLists.h"
#include "products/ui/ProductEshopTab.h"
#include "products/ui/ProductListPages.h"
#include "products/model/ProductIndex.h"
#include "core/ui/frame/FormWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

// Copies the few session values the card needs, so the card does not depend on the global session
// later. Without a session the result keeps the defaults of CardSession.
CardSession Tproducts_edit_form::currentCardSession()
{
    CardSession s;
    if (const Session *session = Session::current()) {
        s.companyId = session->Company_ID;
        s.userId = session->User_ID;
        s.programId = session->Program_ID;
        s.offline = session->Offline;
    }
    return s;
}

namespace {

Database &mainDatabase()
{
    // The card is opened only after login, when the main connection exists.
    return DataModule::instance()->Varnholt();
}

// The index counts from 1 and has to stay within 1 to 20, because it is used directly as a
// position: 3 reads captions[2], which is Price03. Without a session the caption is empty and the
// caller puts a numbered label in its place.
QString priceCaption(const Session *s, int i)
{
    if (!s)
        return QString();
    const QString *captions[] = {&s->Price01, &s->Price02, &s->Price03, &s->Price04, &s->Price05, &s->Price06, &s->Price07,
                                 &s->Price08, &s->Price09, &s->Price10, &s->Price11, &s->Price12, &s->Price13, &s->Price14,
                                 &s->Price15, &s->Price16, &s->Price17, &s->Price18, &s->Price19, &s->Price20};
    return *captions[i - 1];
}

// Works like priceCaption(), with an index from 1 to 10.
QString fieldCaption(const Session *s, int i)
{
    if (!s)
        return QString();
    const QString *captions[] = {&s->Field01, &s->Field02, &s->Field03, &s->Field04, &s->Field05,
                                 &s->Field06, &s->Field07, &s->Field08, &s->Field09, &s->Field10};
    return *captions[i - 1];
}

// The decimal number of a value as read (numbers, or text with either separator).
std::optional<double> decimal(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    // A Money value is converted directly and does not pass through its text form.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDouble();
    bool ok = false;
    const double d = QString(v.toString().trimmed()).replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// The text an editor shows for a column's value: numbers with the decimals of their
// kind with the Greek decimal comma (the store reads either separator back), dates
// day/month/year.
QString shownText(const QString &column, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    const ProductColumn *c = findProductColumn(column);
    // A column the product table description does not know has no kind to format by, so its plain
    // text is shown.
    if (!c)
        return v.toString();
    switch (c->kind) {
    case ColumnKind::Date: {
        // Text is cut to its date part before parsing: "2024-03-05T10:00:00" is read as 2024-03-05
        // and shown as 05/03/2024. Text that is no date is shown unchanged, so the user still sees
        // what is stored.
        const QDate d = v.metaType().id() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
    }
    case ColumnKind::DateTime: {
        // Nineteen characters cover date and time to the second and drop fractions: "2024-03-05
        // 10:07:30.123" is shown as 05/03/2024 10:07. If the ISO reading fails, the form with a
        // space between date and time is tried before the raw text is shown.
        QDateTime t = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime() : QDateTime::fromString(v.toString().left(19), Qt::ISODate);
        if (!t.isValid())
            t = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : v.toString();
    }
    case ColumnKind::Money:
    case ColumnKind::Percent:
    case ColumnKind::Decimal2:
    case ColumnKind::Quantity:
    case ColumnKind::Decimal8: {
        // Text of blanks alone is shown as empty. Without this test it would fail as a number and
        // the blanks themselves would land in the editor.
        if (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return QString();
        const std::optional<double> d = decimal(v);
        if (!d)
            return v.toString();
        // The stored 3.5 is shown as 3,50, or as 3,50000000 for the eight-decimal kind. No
        // thousands separator is written, which keeps the text readable for decimal().
        return QString::number(*d, 'f', c->kind == ColumnKind::Decimal8 ? 8 : 2).replace(u'.', u',');
    }
    default:
        return v.toString();
    }
}

} // namespace

Tproducts_edit_form::Tproducts_edit_form(QWidget *parent) : Tproducts_edit_form(mainDatabase(), currentCardSession(), parent) {}

Tproducts_edit_form::Tproducts_edit_form(Database &db, CardSession session, QWidget *parent) : Tproducts_edit_form(db, session, false, parent) {}

// The other constructors end here. The lens flag goes to the card before anything is built or
// prepared, and showKindTab() asks for it later when it chooses the optical page.
Tproducts_edit_form::Tproducts_edit_form(Database &db, CardSession session, bool lensCard, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_card(std::make_unique<ProductCard>(db, session))
{
    m_card->setLensCard(lensCard);
    setObjectName(QStringLiteral("products_edit_form"));
    setProperty("formClass", QStringLiteral("Tproducts_edit_form"));
    setWindowTitle(ProductCard::caption());
    // The current session is fetched at each call, so a dialog opened later works with the session
    // of that moment. No session counts as no product chosen.
    productsDialog = [this](const QString &text) -> qint64 {
        const Session *s = Session::current();
        if (!s)
            return 0;
        MainLookups lookups(m_db, *s);
        return lookups.ProductsDialog(text);
    };
    const Session *current = Session::current();
    m_lists = new ProductListPages(db, session.companyId, session.userId, current && current->Dot2Comma == 1, this);
    // Calls the member instead of copying it, so a replacement put into productsDialog after
    // construction also serves the list pages. An empty function answers 0.
    m_lists->productsDialog = [this](const QString &text) { return productsDialog ? productsDialog(text) : qint64(0); };
    // The editors have to exist and be bound before prepareCard() fills their lists and shows the
    // card's values in them.
    build();
    prepareCard();
}

Tproducts_edit_form::~Tproducts_edit_form() = default;

// Tabs appear in the order of these calls. The page has no layout yet; the caller gives it one.
QWidget *Tproducts_edit_form::page(const QString &title)
{
    auto *w = new QWidget;
    m_pages->addTab(w, title);
    return w;
}

// Answers with the first editor bound to a column. For product_measures_id that is the box on the
// general page, because buildGeneral() runs before buildEconomics() adds the second one. A column
// without an editor gives null.
QWidget *Tproducts_edit_form::editor(const QString &column) const
{
    const QList<QWidget *> all = editors(column);
    return all.isEmpty() ? nullptr : all.last(); // values() lists the first bound last
}

// The key is lower case, here and in the bind methods, so Product_BarCode and product_barcode name
// the same editors.
QList<QWidget *> Tproducts_edit_form::editors(const QString &column) const { return m_editors.values(column.toLower()); }

// Makes a line edit and binds it, so that toScreen() fills it and typing reaches the card. The
// object name is the column unless another is given, which a second editor of the same column
// needs to stay distinguishable.
QLineEdit *Tproducts_edit_form::lineFor(const QString &column, const QString &hint, const QString &name)
{
    auto *e = new QLineEdit;
    e->setObjectName(name.isEmpty() ? column : name);
    e->setToolTip(hint);
    const ProductColumn *c = findProductColumn(column);
    // Known columns other than text and dates are taken as numbers and aligned right. A column
    // missing from the description keeps the default alignment and stays editable.
    if (c && c->kind != ColumnKind::Text && c->kind != ColumnKind::LongText && c->kind != ColumnKind::Date
        && c->kind != ColumnKind::DateTime)
        e->setAlignment(Qt::AlignRight);
    // Values the database keeps itself are shown but cannot be typed over.
    if (c && c->access == ColumnAccess::ByDatabase)
        e->setReadOnly(true);
    bindLine(e, column);
    return e;
}

QComboBox *Tproducts_edit_form::comboFor(const QString &column, const QString &hint)
{
    auto *c = new QComboBox;
    c->setObjectName(column);
    c->setToolTip(hint);
    bindCombo(c, column);
    return c;
}

QCheckBox *Tproducts_edit_form::checkFor(const QString &column, const QString &text, const QString &hint)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(column);
    box->setToolTip(hint);
    bindCheck(box, column);
    return box;
}

QPlainTextEdit *Tproducts_edit_form::textFor(const QString &column)
{
    auto *t = new QPlainTextEdit;
    t->setObjectName(column);
    t->setMaximumHeight(70);
    bindText(t, column);
    return t;
}

// Builds the window from top to bottom, and the order of the page builders is also the order of
// the tabs. buildButtons() comes last because it connects the toolbar items made here to the
// buttons it makes, and because its row belongs at the bottom. m_loading stays on throughout.
void Tproducts_edit_form::build()
{
    // Editors filled while they are made are not edits.
    m_loading = true;
    auto *root = new QVBoxLayout(this);

    m_toolbar = new QToolBar;
    m_toolbar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    auto action = [&](const QString &name, const QString &text) {
        auto *a = m_toolbar->addAction(text);
        a->setObjectName(name);
        return a;
    };
    m_newBar = action(QStringLiteral("add_new_bar"), QStringLiteral("Νέα Καταχώρηση"));
    m_storeBar = action(QStringLiteral("store_bar"), QStringLiteral("Αποθήκευση"));
    m_deleteBar = action(QStringLiteral("delete_bar"), QStringLiteral("Διαγραφή"));
    m_printBar = action(QStringLiteral("print_bar"), QStringLiteral("Εκτύπωση"));
    connect(m_printBar, &QAction::triggered, this, &Tproducts_edit_form::LabelClick);
    m_closeBar = action(QStringLiteral("dxBarButton3"), QStringLiteral("Κλείσιμο"));
    m_toolbar->addSeparator();
    m_toolbar->addWidget(new QLabel(QStringLiteral("Αναζήτηση:")));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("Search_txt1"));
    m_search->setMinimumWidth(220);
    m_toolbar->addWidget(m_search);
    root->addWidget(m_toolbar);
    connect(m_search, &QLineEdit::returnPressed, this, &Tproducts_edit_form::Search_txt1Enter);
    // A category, VAT class or other list written in another window: offered at once.
    connect(&ListChanges::instance(), &ListChanges::changed, this, [this] {
        if (m_loading)
            return;
        // Refilling the lists drops the current selections, so toScreen() has to follow and set
        // them again from the card. Edits not stored yet survive, since edited() has already put
        // them into the card.
        loadLists();
        toScreen();
    });
    // The filter brings back the last search text on a mouse click; see eventFilter().
    m_search->installEventFilter(this);

    auto *header = new QHBoxLayout;
    m_headerCode = new QLabel;
    m_headerCode->setObjectName(QStringLiteral("Header_code"));
    m_headerTitle = new QLabel;
    m_headerTitle->setObjectName(QStringLiteral("Header_title"));
    QFont bold = m_headerCode->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_headerCode->setFont(bold);
    auto *headerText = new QVBoxLayout;
    headerText->addWidget(m_headerCode);
    headerText->addWidget(m_headerTitle);
    header->addLayout(headerText, 1);
    const QString eshopHint = QStringLiteral("Αντιγραφή του προϊόντος στα προϊόντα του συνδεδεμένου eshop.");
    header->addWidget(checkFor(QStringLiteral("Product_notActive"), QStringLiteral("Μη Ενεργό")));
    header->addWidget(checkFor(QStringLiteral("product_eshopisActive"), QStringLiteral("e-shop"), eshopHint));
    header->addWidget(checkFor(QStringLiteral("product_b2bisActive"), QStringLiteral("b2b"), eshopHint));
    root->addLayout(header);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_pages, 1);

    buildGeneral();
    buildEconomics();
    buildStockAndStatistics();
    buildOther();
    buildOptical();
    buildButtons(root);
    m_loading = false;
}

void Tproducts_edit_form::buildGeneral()
{
    QWidget *general = page(QStringLiteral("Γενικά"));
    auto *outer = new QVBoxLayout(general);
    m_generalPages = new QTabWidget;
    m_generalPages->setObjectName(QStringLiteral("GeneralPages"));
    outer->addWidget(m_generalPages);

    auto *main = new QWidget;
    m_generalPages->addTab(main, QStringLiteral("Γενικά"));
    auto *lay = new QVBoxLayout(main);
    auto *group = new QGroupBox(QStringLiteral("Στοιχεία Είδους"));
    group->setObjectName(QStringLiteral("ProductData_group"));
    auto *form = new QFormLayout(group);
    // These labels are collected so that updateHeader() can make them bold while a new product is
    // being entered.
    auto required = [&](const QString &text) {
        auto *l = new QLabel(text);
        m_requiredLabels << l;
        return l;
    };
    // Puts small buttons beside an editor. The actions given here work on the card and not on the
    // editor, which is why toScreen() follows each of them to bring the new value into view.
    auto withButtons = [&](QLineEdit *e, const QList<QPair<QString, std::function<void()>>> &buttons) {
        auto *row = new QHBoxLayout;
        row->addWidget(e, 1);
        for (const auto &[text, act] : buttons) {
            auto *b = new QToolButton;
            b->setText(text);
            // The row already holds the editor when the first button is named, so the count starts
            // at 1: the two buttons of the editor named title become title_btn1 and title_btn2.
            b->setObjectName(e->objectName() + QStringLiteral("_btn") + QString::number(row->count()));
            connect(b, &QToolButton::clicked, this, [this, act] {
                act();
                toScreen();
            });
            row->addWidget(b);
        }
        return row;
    };
    QLineEdit *code = lineFor(QStringLiteral("product_code"), QStringLiteral("Κωδικός"));
    form->addRow(required(QStringLiteral("Κωδικός :")), withButtons(code, {{QStringLiteral("…"), [this] { m_card->generateCode(); }}}));
    QLineEdit *barcode = lineFor(QStringLiteral("Product_BarCode"), QStringLiteral("BarCode"));
    auto *barRow = withButtons(barcode, {{QStringLiteral("…"), [this] { m_card->generateBarcode(); }}});
    barRow->addWidget(lineFor(QStringLiteral("Product_SupplierBarCode"), QStringLiteral("SupplierBarCode")));
    form->addRow(new QLabel(QStringLiteral("BarCode :")), barRow);
    QLineEdit *title = lineFor(QStringLiteral("product_title"), QStringLiteral("Περιγραφή"), QStringLiteral("title"));
    form->addRow(required(QStringLiteral("Περιγραφή :")),
                 withButtons(title, {{QStringLiteral("…"), [this] { m_card->buildDescription(); }},
                                     {QStringLiteral("»"), [this] { m_card->copyDescription(); }}}));
    QLineEdit *alt = lineFor(QStringLiteral("product_typos"), QStringLiteral("Εναλλακτική Περ."), QStringLiteral("name"));
    form->addRow(new QLabel(QStringLiteral("Εναλλακτική Περ. :")),
                 withButtons(alt, {{QStringLiteral("…"), [this] { m_card->buildAlternativeDescription(); }}}));
    m_category = comboFor(QStringLiteral("product_productcategory_id"), QStringLiteral("Κατηγορία Είδους"));
    form->addRow(required(QStringLiteral("Κατηγορία Είδους :")), m_category);
    m_measure = comboFor(QStringLiteral("product_measures_id"), QStringLiteral("Μον.Μέτρησης"));
    form->addRow(required(QStringLiteral("Μον.Μέτρησης :")), m_measure);
    form->addRow(new QLabel(QStringLiteral("Θέση :")), lineFor(QStringLiteral("product_position"), QStringLiteral("Θέση")));
    form->addRow(new QLabel(QStringLiteral("Προμηθευτής :")), comboFor(QStringLiteral("product_supplier_id"), QStringLiteral("Προμηθευτής")));
    m_manufacturer = comboFor(QStringLiteral("product_manufacturer_id"), QStringLiteral("Κατασκευαστής"));
    form->addRow(new QLabel(QStringLiteral("Κατασκευαστής :")), m_manufacturer);
    QComboBox *type = comboFor(QStringLiteral("product_manufacturerType_id"), QStringLiteral("Τύπος Κατασκ."));
    form->addRow(new QLabel(QStringLiteral("Τύπος Κατασκ. :")), type);
    form->addRow(QString(), checkFor(QStringLiteral("Product_Locked"), QStringLiteral("Κλειδωμένο")));
    lay->addWidget(group);
    lay->addStretch();
    connect(m_manufacturer, &QComboBox::currentIndexChanged, this, [this, type] {
        // toScreen() fills the type list itself from the card's manufacturer, so this handler
        // stays out of the way while the card is being shown and acts on a change made by the
        // user.
        if (m_loading)
            return;
        fillCombo(type, lists::manufacturerTypesOf(m_db, m_manufacturer->currentData()));
    });
    // Not held back by m_loading, so a change of the current category, whether chosen or set by
    // toScreen(), selects the matching optical page.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { showKindTab(); });

    auto *barcodes = new QWidget;
    m_generalPages->addTab(barcodes, QStringLiteral("Barcodes"));
    auto *bl = new QVBoxLayout(barcodes);
    auto *supplier = new QGroupBox(QStringLiteral("Barcode Προμηθευτή"));
    auto *sf = new QFormLayout(supplier);
    // Second editor of the supplier barcode, which also stands beside the main barcode. It has its
    // own object name but the same column, and edited() carries a change from one to the other.
    sf->addRow(QStringLiteral("BarCode1 :"), lineFor(QStringLiteral("Product_SupplierBarCode"), {}, QStringLiteral("Product_SupplierBarCode_2")));
    // The labels run one ahead of the columns because the column without a number is BarCode1:
    // Product_SupplierBarCode1 is labelled BarCode2, and Product_SupplierBarCode4 is labelled
    // BarCode5.
    for (int i = 1; i <= 4; ++i)
        sf->addRow(QStringLiteral("BarCode%1 :").arg(i + 1), lineFor(QStringLiteral("Product_SupplierBarCode%1").arg(i)));
    bl->addWidget(supplier);
    bl->addStretch();

    // The web shop's side of the product.
    auto *eshop = new QWidget;
    eshop->setObjectName(QStringLiteral("Eshop_tab"));
    m_generalPages->addTab(eshop, QStringLiteral("e-shop"));
    auto *el = new QVBoxLayout(eshop);
    auto *ef = new QFormLayout;
    el->addLayout(ef);
    auto *categoryRow = new QHBoxLayout;
    m_eshopCategory = new QLabel;
    m_eshopCategory->setObjectName(QStringLiteral("eshop_ctTitle"));
    categoryRow->addWidget(m_eshopCategory, 1);
    const QString picker = QStringLiteral("ROvud_ProductsCategories_Select_form");
    auto *pick = new QPushButton(QStringLiteral("Επιλογή Κατηγορίας"));
    pick->setObjectName(QStringLiteral("eshop_product_ctID"));
    // Decided once, while the window is built: the button works only if the picker has been
    // registered by then.
    pick->setEnabled(FormRegistry::global().has(picker));
    connect(pick, &QPushButton::clicked, this, [this, picker] {
        // The picker is given the product's id, so a product without one cannot be sent to it.
        if (m_card->productId() <= 0)
            return;
        std::unique_ptr<QWidget> w(FormRegistry::global().create(picker));
        if (!w)
            return;
        // The picker is known here by its registered name alone, so its methods are called by
        // name. The argument types have to match its own declarations, or the call does not take
        // place. The unique_ptr destroys the window when the handler ends.
        QMetaObject::invokeMethod(w.get(), "Set_Products_ids", Q_ARG(QString, IdAsXml(QString::number(m_card->productId()))));
        QMetaObject::invokeMethod(w.get(), "Set_Type", Q_ARG(int, 0));
        int result = 0;
        QMetaObject::invokeMethod(w.get(), "ShowMyModal", Q_RETURN_ARG(int, result));
        // A confirmed choice first stores what is pending on the card and then reads the row
        // again. store_btnClick() returns at once while Store is disabled, and the refresh still
        // follows.
        if (result == 1) {
            store_btnClick();
            refresh_btnClick();
        }
    });
    categoryRow->addWidget(pick);
    ef->addRow(QStringLiteral("Κατηγορία :"), categoryRow);
    ef->addRow(QStringLiteral("Κατασκευαστής :"), comboFor(QStringLiteral("product_mnfID"), QStringLiteral("Κατασκευαστής e-shop")));
    ef->addRow(QStringLiteral("Διαθεσιμότητα :"), comboFor(QStringLiteral("product_avID"), QStringLiteral("Διαθεσιμότητα e-shop")));
    ef->addRow(QStringLiteral("Οδηγός :"), lineFor(QStringLiteral("product_parent_ecom"), QStringLiteral("Οδηγός")));
    // Made before the other pages because the link icons in buildOther() and the picture button in
    // buildButtons() use it when clicked.
    m_eshopTab = new ProductEshopTab(m_db, m_session.companyId, eshop);
    if (const Session *s = Session::current())
        m_eshopTab->editPage = s->LinkForEshopEditPage;
    // Goes through the member at the time of the call, so a replaced product dialog is used here
    // too.
    m_eshopTab->pickProduct = [this](const QString &text) { return productsDialog ? productsDialog(text) : qint64(0); };
    el->addWidget(m_eshopTab, 1);
    auto *chars = new QWidget;
    chars->setObjectName(QStringLiteral("Characteristics_tab"));
    m_generalPages->addTab(chars, QStringLiteral("Χαρακτηριστικά"));
    m_generalPages->setTabEnabled(m_generalPages->indexOf(chars), false);
}

void Tproducts_edit_form::buildEconomics()
{
    QWidget *economics = page(QStringLiteral("Οικονομικά"));
    auto *lay = new QVBoxLayout(economics);
    m_economicsPages = new QTabWidget;
    m_economicsPages->setObjectName(QStringLiteral("EconomicsPages"));
    lay->addWidget(m_economicsPages);

    auto *basic = new QWidget;
    m_economicsPages->addTab(basic, QStringLiteral("Βασικά"));
    auto *cols = new QHBoxLayout(basic);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    cols->addLayout(left);
    cols->addLayout(right);
    left->addRow(QStringLiteral("Τιμή Λιανικής :"), lineFor(QStringLiteral("product_priceLianikhs")));
    left->addRow(QStringLiteral("Τιμή Χονδρικής :"), lineFor(QStringLiteral("product_priceXodrikhs")));
    left->addRow(QStringLiteral("Markup Λιανικής :"), lineFor(QStringLiteral("product_markupLianikhs")));
    left->addRow(QStringLiteral("Markup Χονδρικής :"), lineFor(QStringLiteral("product_markupXodrikhs")));
    // Beside the markups: the prices derived from them in the database.
    auto *calc = new QToolButton;
    calc->setObjectName(QStringLiteral("SetProductPriceCalc"));
    calc->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    calc->setToolTip(QStringLiteral("Υπολογισμός Τιμής Λιανικής βάσει χονδρικής + markup"));
    left->addRow(QString(), calc);
    // The prices are worked out from the values held by the card, not read from the boxes; see
    // SetProductPriceCalcClick().
    connect(calc, &QToolButton::clicked, this, &Tproducts_edit_form::SetProductPriceCalcClick);
    left->addRow(QStringLiteral("Έκπτωση Πωλ. :"), lineFor(QStringLiteral("product_discount")));
    left->addRow(QStringLiteral("Έκπτωση Αγ. :"), lineFor(QStringLiteral("product_discount_buys")));
    left->addRow(QStringLiteral("Φ.Π.Α :"), comboFor(QStringLiteral("product_vatstate_id")));
    // The lines of a document take their VAT from the product's category, not from this box.
    auto *vatNote = new QLabel(QStringLiteral("Στα παραστατικά ισχύει το Φ.Π.Α. της Κατηγορίας Είδους."));
    vatNote->setObjectName(QStringLiteral("VatFromCategory_lbl"));
    vatNote->setWordWrap(true);
    vatNote->setStyleSheet(QStringLiteral("color: #7a4a00; font-style: italic;"));
    left->addRow(QString(), vatNote);
    left->addRow(QStringLiteral("Τιμοκατ. :"), comboFor(QStringLiteral("product_pricelist_id")));
    left->addRow(QString(), checkFor(QStringLiteral("product_IsExpense"), QStringLiteral("Προϊόν = Έξοδο")));
    auto *units = new QGroupBox(QStringLiteral("Μονάδες Μέτρησης"));
    auto *uf = new QFormLayout(units);
    QComboBox *mainUnit = comboFor(QStringLiteral("product_measures_id"));
    // Renamed after comboFor() has bound it. The binding goes by column, so the box still follows
    // product_measures_id, while the new object name tells it apart from the one on the general
    // page.
    mainUnit->setObjectName(QStringLiteral("product_measures_id_2"));
    uf->addRow(QStringLiteral("Κύρια :"), mainUnit);
    uf->addRow(QStringLiteral("Δευτερεύουσα :"), comboFor(QStringLiteral("product_measuresSecond_id")));
    uf->addRow(QStringLiteral("Σχέση με κύρια :"), lineFor(QStringLiteral("product_measuresSecond2First")));
    right->addRow(units);
    // The box is bound like other check boxes and has a click handler besides. The binding reports
    // the change first, and LotIsActiveClick() may then take it back.
    m_lotBox = checkFor(QStringLiteral("product_LotIsActive"), QStringLiteral("Παρακολούθηση σε παρτίδες"),
                        QStringLiteral("Δεν πρέπει να έχει χρησιμοποιηθεί σε παραστατικά ή κινήσεις"));
    m_lotBox->setObjectName(QStringLiteral("LotIsActive"));
    m_lotsButton = new QPushButton(QStringLiteral("Παρτίδες"));
    m_lotsButton->setObjectName(QStringLiteral("ProductsLots_btn"));
    m_lotsButton->setToolTip(QStringLiteral("Εμφάνιση παρτίδων είδους"));
    auto *lotRow = new QHBoxLayout;
    lotRow->addWidget(m_lotBox);
    lotRow->addWidget(m_lotsButton);
    right->addRow(QString(), lotRow);
    // Only the user's own click is checked against the product's movements and batches.
    connect(m_lotBox, &QCheckBox::clicked, this, &Tproducts_edit_form::LotIsActiveClick);
    connect(m_lotsButton, &QPushButton::clicked, this, &Tproducts_edit_form::ProductsLots_btnClick);
    right->addRow(QStringLiteral("Συμπεριφορά SN :"), comboFor(QStringLiteral("Product_SerialNo")));

    auto *prices = new QWidget;
    m_economicsPages->addTab(prices, QStringLiteral("Τιμές"));
    auto *pgrid = new QGridLayout(prices);
    for (int i = 1; i <= 20; ++i) {
        // Column and label names use two digits, so the seventh price is product_price07 with the
        // label Price07_lbl.
        const QString column = QStringLiteral("product_price%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString caption = priceCaption(Session::current(), i);
        auto *label = new QLabel(caption.isEmpty() ? QStringLiteral("Τιμή %1 :").arg(i) : caption + QStringLiteral(" :"));
        label->setObjectName(QStringLiteral("Price%1_lbl").arg(i, 2, 10, QLatin1Char('0')));
        // Ten prices go under each other, then a second pair of columns begins. Price 13 lands in
        // row 2, with its label in column 2 and its editor in column 3.
        pgrid->addWidget(label, (i - 1) % 10, ((i - 1) / 10) * 2);
        pgrid->addWidget(lineFor(column), (i - 1) % 10, ((i - 1) / 10) * 2 + 1);
    }

    auto *special = new QWidget;
    m_economicsPages->addTab(special, QStringLiteral("Ειδικά"));
    auto *sl = new QHBoxLayout(special);
    auto *sf = new QFormLayout;
    sl->addLayout(sf);
    sf->addRow(QStringLiteral("Λεκτικό Εξόδων :"), comboFor(QStringLiteral("product_expense_id")));
    sf->addRow(QStringLiteral("Έξοδα :"), lineFor(QStringLiteral("product_eisfora")));
    sf->addRow(QStringLiteral("Συντ.Εισφ. :"), lineFor(QStringLiteral("product_syntelesthsEisforas")));
    sf->addRow(QStringLiteral("Τιμολογιακή Κατ. :"), comboFor(QStringLiteral("product_BP_id")));
    sf->addRow(QStringLiteral("Bonus Πωλητή :"), lineFor(QStringLiteral("Product_Bonus4Salesman")));
    sf->addRow(QStringLiteral("Περιγραφή 2 :"), lineFor(QStringLiteral("product_unititle")));
    // Colour and size belong to the variant and are set where variants are made.
    for (const auto &[column, label] : {std::pair{QStringLiteral("product_CharDetail1_id"), QStringLiteral("Χρώμα :")},
                                        std::pair{QStringLiteral("product_CharDetail2_id"), QStringLiteral("Μέγεθος :")}}) {
        QComboBox *c = comboFor(column);
        c->setEnabled(false);
        sf->addRow(label, c);
    }
    auto *side = new QVBoxLayout;
    sl->addLayout(side);
    auto *pack = new QGroupBox(QStringLiteral("Συσκευασία"));
    auto *pf = new QFormLayout(pack);
    pf->addRow(QStringLiteral("Βάρος KG :"), lineFor(QStringLiteral("product_weight")));
    pf->addRow(QStringLiteral("Πλάτος :"), lineFor(QStringLiteral("product_width")));
    pf->addRow(QStringLiteral("Βάθος :"), lineFor(QStringLiteral("product_lenght")));
    pf->addRow(QStringLiteral("Ύψος :"), lineFor(QStringLiteral("product_height")));
    side->addWidget(pack);
    auto *ledger = new QGroupBox(QStringLiteral("Σύνδεση με Γεν.Λογιστική"));
    auto *lf = new QFormLayout(ledger);
    lf->addRow(QStringLiteral("Λογ. Αγορών :"), lineFor(QStringLiteral("product_glAgorwn")));
    lf->addRow(QStringLiteral("Λογ. Πωλ. :"), lineFor(QStringLiteral("product_glPwlhsewn")));
    side->addWidget(ledger);
    side->addStretch();

    // Kept as a member because toScreen() switches this tab, and the production tab below, on and
    // off with the stored state of the product.
    m_limitsPage = new QWidget;
    m_limitsPage->setObjectName(QStringLiteral("Limits_tab"));
    m_economicsPages->addTab(m_limitsPage, QStringLiteral("Όρια"));
    auto *lform = new QFormLayout(m_limitsPage);
    lform->addRow(QStringLiteral("Ασφαλείας :"), lineFor(QStringLiteral("product_securityLimit")));
    lform->addRow(QStringLiteral("Aναπαραγγελίας :"), lineFor(QStringLiteral("product_OrderLimit")));
    // The group is made and filled by m_lists. Here it is only given its place, and toScreen()
    // tells m_lists which product to show.
    lform->addRow(m_lists->limitsGroup());
    m_productionPage = new QWidget;
    m_productionPage->setObjectName(QStringLiteral("Production_tab"));
    m_economicsPages->addTab(m_productionPage, QStringLiteral("Παραγωγή"));
    (new QVBoxLayout(m_productionPage))->addWidget(m_lists->elementsGroup());
}

void Tproducts_edit_form::buildStockAndStatistics()
{
    QWidget *stock = page(QStringLiteral("Ποσότητες"));
    auto *form = new QFormLayout(stock);
    form->addRow(QStringLiteral("Υπόλοιπο :"), lineFor(QStringLiteral("product_TotalQuantity")));
    form->addRow(QStringLiteral("Αναμενόμενα :"), lineFor(QStringLiteral("product_Waiting")));
    form->addRow(QStringLiteral("Διαθέσιμα :"), lineFor(QStringLiteral("product_freeQuantity")));
    form->addRow(QStringLiteral("Δεσμευμένα :"), lineFor(QStringLiteral("product_blockedquantity")));
    form->addRow(m_lists->stockGroup());

    QWidget *stats = page(QStringLiteral("Στατιστικά"));
    auto *outer = new QVBoxLayout(stats);
    outer->addWidget(new QLabel(QStringLiteral("Όλα τα πεδία αυτής της ενότητας \nυπολογίζονται αυτόματα από το \nσύστημα.")));
    auto *cols = new QHBoxLayout;
    outer->addLayout(cols);
    auto group = [&](const QString &title, const QList<std::pair<QString, QString>> &fields) {
        auto *g = new QGroupBox(title);
        auto *f = new QFormLayout(g);
        for (const auto &[column, label] : fields) {
            QLineEdit *e = lineFor(column);
            // Read-only whatever the column's own access says. The editors are still bound, so
            // toScreen() fills them like the others.
            e->setReadOnly(true);
            f->addRow(label, e);
        }
        cols->addWidget(g);
        return f;
    };
    QFormLayout *general = group(QStringLiteral("Γενικά"), {{QStringLiteral("product_dateofentry"), QStringLiteral("Ημ.Καταχώρησης :")},
                                                           {QStringLiteral("product_dateofchange"), QStringLiteral("Ημ.Τελ.Μεταβολής :")}});
    QComboBox *user = comboFor(QStringLiteral("product_user_id"));
    // Disabled instead of read-only, as a combo box has no read-only list. It still goes through
    // loadLists() and toScreen(), which turn the stored id into the user's name.
    user->setEnabled(false);
    general->insertRow(0, QStringLiteral("Χρήστης :"), user);
    group(QStringLiteral("Αγορές"), {{QStringLiteral("product_dateLastImport"), QStringLiteral("Τελ. Αγορά :")},
                                     {QStringLiteral("product_priceLastBuy"), QStringLiteral("Τελ. Τιμή Αγοράς :")},
                                     {QStringLiteral("product_ProodeftikhImport"), QStringLiteral("Μέση Τιμή Αγοράς :")},
                                     {QStringLiteral("product_SumImport"), QStringLiteral("Ποσότητα Αγορών :")},
                                     {QStringLiteral("product_ValueImport"), QStringLiteral("Αξία Αγορών :")}});
    group(QStringLiteral("Πωλήσεις"), {{QStringLiteral("product_dateLastExport"), QStringLiteral("Τελ. Πώληση :")},
                                       {QStringLiteral("product_priceLastSale"), QStringLiteral("Τελ. Τιμή Πώλησης :")},
                                       {QStringLiteral("product_ProodeftikhExport"), QStringLiteral("Μέση Τιμή Πώλησης :")},
                                       {QStringLiteral("product_SumExport"), QStringLiteral("Ποσότητα Πωλήσεων :")},
                                       {QStringLiteral("product_ValueExport"), QStringLiteral("Αξία Πωλήσεων :")}});
    group(QStringLiteral("Δείκτες"), {{QStringLiteral("product_ValueTotalQuantity"), QStringLiteral("Αξία Υπολοίπου :")},
                                      {QStringLiteral("product_KostosSumExport"), QStringLiteral("Κόστος Πωληθέντων :")},
                                      {QStringLiteral("product_MiktoKerdos"), QStringLiteral("Μικτό Κέρδος :")},
                                      {QStringLiteral("product_MiktoKerdosPercent"), QStringLiteral("Μικτό Κέρδος % :")},
                                      {QStringLiteral("product_Markup"), QStringLiteral("Markup :")}});
    outer->addStretch();
}

void Tproducts_edit_form::buildOther()
{
    QWidget *other = page(QStringLiteral("Λοιπά Στοιχεία"));
    auto *lay = new QVBoxLayout(other);
    auto *sub = new QTabWidget;
    lay->addWidget(sub);
    auto *fieldsPage = new QWidget;
    sub->addTab(fieldsPage, QStringLiteral("Λοιπά Στοιχεία"));
    auto *form = new QFormLayout(fieldsPage);
    const Session *s = Session::current();
    // A caption from the session wins; without one the field is labelled by its number. The
    // numbers are those of the labels, not of the columns.
    auto caption = [&](int i) {
        const QString c = fieldCaption(s, i);
        auto *l = new QLabel(c.isEmpty() ? QStringLiteral("%1ο Πεδίο :").arg(i) : c + QStringLiteral(" :"));
        l->setObjectName(QStringLiteral("Field%1_lbl").arg(i, 2, 10, QLatin1Char('0')));
        return l;
    };
    // Label numbers and column numbers are one apart: the first caption belongs to
    // product_freefield2 and the third to product_freefield4.
    const QString shortFields[] = {QStringLiteral("product_freefield2"), QStringLiteral("product_freefield3"), QStringLiteral("product_freefield4")};
    for (int i = 0; i < 3; ++i) {
        // The short fields may hold a web address; the icon opens it (web pages only).
        QLineEdit *field = lineFor(shortFields[i]);
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        auto *link = new QToolButton;
        link->setObjectName(shortFields[i] + QStringLiteral("_link"));
        link->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        link->setToolTip(QStringLiteral("Άνοιγμα διεύθυνσης"));
        connect(link, &QToolButton::clicked, this, [this, field] {
            // Opens the text now standing in the box, stored or not. A blank field does nothing.
            if (m_eshopTab && !field->text().trimmed().isEmpty())
                m_eshopTab->openFreeField(field->text());
        });
        row->addWidget(link);
        form->addRow(caption(i + 1), row);
    }
    // The same shift by one as for the short fields: caption 4 goes with product_freeTextfield5
    // and caption 10 with product_freeTextfield11.
    for (int i = 4; i <= 10; ++i)
        form->addRow(caption(i), textFor(QStringLiteral("product_freeTextfield%1").arg(i + 1)));
    auto *reminder = new QGroupBox(QStringLiteral("Υπενθύμιση"));
    auto *rf = new QFormLayout(reminder);
    rf->addRow(QStringLiteral("Σε παραστατικά :"), lineFor(QStringLiteral("Product_Reminder")));
    form->addRow(reminder);
    auto *notes = new QWidget;
    sub->addTab(notes, QStringLiteral("Παρατηρήσεις"));
    auto *nl = new QVBoxLayout(notes);
    QPlainTextEdit *info = textFor(QStringLiteral("product_info"));
    // textFor() limits the height to 70 pixels. The limit is lifted here so the notes can fill
    // their page.
    info->setMaximumHeight(QWIDGETSIZE_MAX);
    nl->addWidget(info);
    sub->addTab(m_lists->similarsPage(), QStringLiteral("Σχετικά"));
    sub->addTab(buildTasks(), QStringLiteral("Εργασίες"));
}

// Builds the grid of task buttons. Each is recorded in m_actions with the class of the form it
// opens, and updateButtons() enables it only when that form is registered and a stored product is
// shown.
QWidget *Tproducts_edit_form::buildTasks()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Συνήθεις εργασίες"));
    auto *grid = new QGridLayout(group);
    int n = 0;
    auto task = [&](const QString &name, const QString &text, const QString &formClass) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        // Two buttons to a row: the fourth, with n at 3, goes to row 1, column 1. The counter goes
        // up after placing, so the order of the calls is the order on screen.
        grid->addWidget(b, n / 2, n % 2);
        ++n;
        m_actions.append({b, formClass});
        return b;
    };
    connect(task(QStringLiteral("StoragesTransactions_New_btn_2"), QStringLiteral("Νέα κίνηση αποθήκης"), QStringLiteral("TDirectStorageTransaction_Form")),
            &QPushButton::clicked, this, &Tproducts_edit_form::NewStorageTransactionClick);
    connect(task(QStringLiteral("StoragesTransactions_Edit_btn"), QStringLiteral("Διαχείριση κινήσεων"), QStringLiteral("TStoragesTransactions_edit_form")),
            &QPushButton::clicked, this, &Tproducts_edit_form::StoragesTransactionsEditClick);
    connect(task(QStringLiteral("Sales_Report_Storage_statistika_btn"), QStringLiteral("Στατιστικά πωλήσεων"),
                 QStringLiteral("TReport_Storage_statistika_form")),
            &QPushButton::clicked, this, &Tproducts_edit_form::SalesStatisticsClick);
    // The product's sales documents in the document browser.
    connect(task(QStringLiteral("Sales_Vouchers_View_btn"), QStringLiteral("Παραστατικά αποθηκής"), QStringLiteral("TVouchers_View_Form")),
            &QPushButton::clicked, this, [this] {
                // Asked again at the click, since the button's state was set at the last
                // updateButtons() and the browser needs a stored id.
                if (!storedProductShown())
                    return;
                openVoucherBrowser(this, 1, QString(), QString(), m_card->productId(), m_card->value(QStringLiteral("product_title")).toString());
            });
    connect(task(QStringLiteral("ProductsValuation_btn"), QStringLiteral("Αποτίμηση"), QStringLiteral("TProductsValuations_form")),
            &QPushButton::clicked, this, &Tproducts_edit_form::ProductsValuationClick);
    // The product's stock card, run at once.
    connect(task(QStringLiteral("Report_Storage_Katholiko_btn"), QStringLiteral("Αναλυτικό Καθολικό"), QStringLiteral("TReport_Storage_analytiko_form")),
            &QPushButton::clicked, this, [this] {
                if (!storedProductShown())
                    return;
                // linkedForm() gives null without a stored product or a registered form. The id is
                // passed as int because a call by name has to use the type the method declares.
                if (QWidget *form = linkedForm(QStringLiteral("TReport_Storage_analytiko_form")))
                    QMetaObject::invokeMethod(form, "Set_Product_id", Q_ARG(int, int(m_card->productId())));
            });
    // The product's customer-group agreements, one window per product.
    m_agreements = task(QStringLiteral("CustomersGroupsAgreements"), QStringLiteral("Συμφωνίες Ομάδων Πελατών"),
                        QStringLiteral("TcustomersGroupsAgreementsForProduct_form"));
    connect(m_agreements, &QPushButton::clicked, this, &Tproducts_edit_form::CustomersGroupsAgreementsClick);
    outer->addWidget(group);
    outer->addStretch();
    return page;
}

// Builds the five optical pages. Their order carries meaning: showKindTab() takes the category
// number minus one as the position in m_opticalPages, and prepareCard() shows the first four. A
// page inserted or moved here shifts both.
void Tproducts_edit_form::buildOptical()
{
    auto opticalPage = [&](const QString &title) {
        QWidget *w = page(title);
        m_opticalPages << w;
        return new QFormLayout(w);
    };
    QFormLayout *lenses = opticalPage(QStringLiteral("Οφθαλμικοί Φακοί"));
    lenses->addRow(QStringLiteral("Σφαίρωμα :"), lineFor(QStringLiteral("product_fakoi_sphere")));
    lenses->addRow(QStringLiteral("Κύλινδρος :"), lineFor(QStringLiteral("product_fakoi_cylinder")));
    lenses->addRow(QStringLiteral("Μοίρες :"), lineFor(QStringLiteral("product_fakoi_moires")));
    lenses->addRow(QStringLiteral("Διάμετρος :"), lineFor(QStringLiteral("product_fakoi_diametros")));
    lenses->addRow(QStringLiteral("ADD :"), lineFor(QStringLiteral("product_fakoi_ADD")));
    lenses->addRow(QStringLiteral("Είδος :"), comboFor(QStringLiteral("product_fakoi_eidos_id")));
    lenses->addRow(QStringLiteral("Χρώμα :"), comboFor(QStringLiteral("product_fakoi_color_id")));
    lenses->addRow(QStringLiteral("Α Ύλη :"), comboFor(QStringLiteral("product_fakoi_Aylh_id")));

    QFormLayout *contact = opticalPage(QStringLiteral("Φακοί Επαφής"));
    contact->addRow(QStringLiteral("Σφαίρωμα :"), lineFor(QStringLiteral("product_fakoiEpafhs_sphere")));
    contact->addRow(QStringLiteral("Κύλινδρος :"), lineFor(QStringLiteral("product_fakoiEpafhs_cylinder")));
    contact->addRow(QStringLiteral("Μοίρες :"), lineFor(QStringLiteral("product_fakoiEpafhs_moires")));
    contact->addRow(QStringLiteral("Διάμετρος :"), lineFor(QStringLiteral("product_fakoiEpafhs_diametros")));
    contact->addRow(QStringLiteral("Καμπυλότητα :"), lineFor(QStringLiteral("product_fakoiEpafhs_kabylothta")));
    contact->addRow(QStringLiteral("Λεκτικό Καμπ / Χρώμα :"), lineFor(QStringLiteral("product_fakoiEpafhs_kabylothtaText")));
    contact->addRow(QStringLiteral("ADD :"), lineFor(QStringLiteral("product_fakoiEpafhs_Add")));
    contact->addRow(QStringLiteral("Λεκτικό ADD :"), lineFor(QStringLiteral("product_fakoiEpafhs_AddText")));
    contact->addRow(QStringLiteral("Νερό (%) :"), lineFor(QStringLiteral("product_fakoiEpafhs_water")));
    contact->addRow(QStringLiteral("Πάχος (mm) :"), lineFor(QStringLiteral("product_fakoiEpafhs_paxos")));
    contact->addRow(QStringLiteral("Μέγεθος :"), lineFor(QStringLiteral("product_fakoiEpafhs_megethos")));
    contact->addRow(QStringLiteral("Χρώμα :"), comboFor(QStringLiteral("product_fakoiEpafhs_color_id")));
    m_contactMaterial = comboFor(QStringLiteral("product_fakoiEpafhs_aylh_id"));
    contact->addRow(QStringLiteral("Ά Ύλη :"), m_contactMaterial);
    QComboBox *contactType = comboFor(QStringLiteral("product_fakoiEpafhs_type_id"));
    contact->addRow(QStringLiteral("Τύπος :"), contactType);
    contact->addRow(QStringLiteral("Περίοδος Χρήσης :"), comboFor(QStringLiteral("product_fakoiEpafhs_period_id")));
    connect(m_contactMaterial, &QComboBox::currentIndexChanged, this, [this, contactType] {
        // The types depend on the chosen material. While the card is being shown toScreen() fills
        // this list from the card's own value, so only the user's change is handled here.
        if (m_loading)
            return;
        fillCombo(contactType, lists::contactLensTypes(m_db, m_contactMaterial->currentData()));
    });

    // Frames and sunglasses share one layout, with column names made from a prefix: product_hliou_
    // and color give product_hliou_color. The material suffix is passed in because the two columns
    // are spelled differently, and the lens colour row is added for sunglasses alone.
    auto frameLike = [&](const QString &title, const QString &prefix, const QString &aylh, bool sun) {
        QFormLayout *f = opticalPage(title);
        f->addRow(QStringLiteral("Μοντέλο :"), lineFor(prefix + QStringLiteral("modello")));
        f->addRow(QStringLiteral("Χρώμα :"), lineFor(prefix + QStringLiteral("color")));
        f->addRow(QStringLiteral("Μέγεθος :"), lineFor(prefix + QStringLiteral("megethos")));
        f->addRow(QStringLiteral("Μέγ. Βραχίων :"), lineFor(prefix + QStringLiteral("megethosbraxion")));
        f->addRow(QStringLiteral("Χρώμα Σκελετού :"), lineFor(prefix + QStringLiteral("colorSkeletou")));
        if (sun)
            f->addRow(QStringLiteral("Χρώμα Φακού :"), lineFor(prefix + QStringLiteral("colorFakou")));
        f->addRow(QStringLiteral("Είδος :"), comboFor(prefix + QStringLiteral("eidos_id")));
        f->addRow(QStringLiteral("Α Ύλη :"), comboFor(prefix + aylh));
        f->addRow(QStringLiteral("Κατηγορία :"), comboFor(prefix + QStringLiteral("category_id")));
    };
    frameLike(QStringLiteral("Σκελετοί"), QStringLiteral("product_skeletoi_"), QStringLiteral("aylh_id"), false);
    frameLike(QStringLiteral("Γυαλιά Ηλίου"), QStringLiteral("product_hliou_"), QStringLiteral("aYlh_id"), true);

    QFormLayout *hearing = opticalPage(QStringLiteral("Ακουστικά"));
    QComboBox *kind = comboFor(QStringLiteral("product_hearingAid_type"));
    // Marks a list whose stored value is text instead of an id. toScreen() looks at this property
    // to decide whether to search the items by string or by number.
    kind->setProperty("textValues", true);
    // The blank first item matches what fillCombo() does: position 0 stands for no value. The box
    // is already bound at this point, and m_loading keeps these additions from counting as edits.
    kind->addItem(QString(), QVariant());
    for (const QString &t : ProductLookups::hearingAidTypes())
        kind->addItem(t, t);
    hearing->addRow(QStringLiteral("Τύπος :"), kind);
    hearing->addRow(QStringLiteral("Μοντέλο :"), lineFor(QStringLiteral("product_hearingAid_modello")));
}

// Builds the bottom row and connects the toolbar to it. Buttons that act on a stored product are
// added to m_actions; New, Store, Delete and Refresh follow the card's own rules in
// updateButtons().
void Tproducts_edit_form::buildButtons(QVBoxLayout *root)
{
    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    m_new = button(QStringLiteral("add_new"), QStringLiteral("Νέα Καταχώρηση"));
    m_store = button(QStringLiteral("store_btn"), QStringLiteral("Αποθήκευση"));
    m_delete = button(QStringLiteral("delete_btn"), QStringLiteral("Διαγραφή"));
    m_refresh = button(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    buttons->addSpacing(12);
    QPushButton *copy = button(QStringLiteral("CopyProduct"), QStringLiteral("Αντιγραφή"));
    connect(copy, &QPushButton::clicked, this, &Tproducts_edit_form::CopyProductClick);
    // An empty form class means that the action opens no registered form, so a stored product is
    // all it needs.
    m_actions.append({copy, QString()});
    QPushButton *recalc = button(QStringLiteral("RecalcProduct"), QStringLiteral("Επαναϋπολογισμός"));
    connect(recalc, &QPushButton::clicked, this, &Tproducts_edit_form::RecalcProductClick);
    m_actions.append({recalc, QString()});
    QPushButton *movement = button(QStringLiteral("StoragesTransactions_New_btn_1"), QStringLiteral("Νέα κίνηση"));
    connect(movement, &QPushButton::clicked, this, &Tproducts_edit_form::NewStorageTransactionClick);
    m_actions.append({movement, QStringLiteral("TDirectStorageTransaction_Form")});
    QPushButton *picture = button(QStringLiteral("Image"), QStringLiteral("Φωτογραφία"));
    connect(picture, &QPushButton::clicked, this, [this] {
        if (m_card->hasRow())
            m_eshopTab->openPicture();
    });
    m_actions.append({picture, QString()});
    buttons->addStretch();
    m_close = button(QStringLiteral("close_btn"), QStringLiteral("Κλείσιμο"));
    root->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, &Tproducts_edit_form::add_newClick);
    connect(m_store, &QPushButton::clicked, this, &Tproducts_edit_form::store_btnClick);
    connect(m_delete, &QPushButton::clicked, this, &Tproducts_edit_form::delete_btnClick);
    connect(m_refresh, &QPushButton::clicked, this, &Tproducts_edit_form::refresh_btnClick);
    connect(m_close, &QPushButton::clicked, this, &Tproducts_edit_form::close_btnClick);
    // The toolbar items click their buttons.
    connect(m_newBar, &QAction::triggered, m_new, &QPushButton::click);
    connect(m_storeBar, &QAction::triggered, m_store, &QPushButton::click);
    connect(m_deleteBar, &QAction::triggered, m_delete, &QPushButton::click);
    connect(m_closeBar, &QAction::triggered, m_close, &QPushButton::click);
}

// Brings a finished window to its first view. The card is prepared before its rights and code rule
// are read, the lists are loaded before toScreen() selects values in them, and the optical tabs
// are set after that because filling the category list may already have changed them.
void Tproducts_edit_form::prepareCard()
{
    m_card->prepare();
    applyPageRights(m_card->rights(), m_pages);
    // Lets the card turn an id into the title the user sees, taken from the list of the column's
    // first editor. An id missing from the list gives an empty text, and a column without a combo
    // box gives the id itself.
    m_card->lookupName = [this](const QString &column, const QVariant &id) -> QString {
        if (auto *combo = qobject_cast<QComboBox *>(editor(column))) {
            const int i = combo->findData(id);
            return i >= 0 ? combo->itemText(i) : QString();
        }
        return id.toString();
    };
    loadLists();
    if (auto *code = qobject_cast<QLineEdit *>(editor(QStringLiteral("product_code"))))
        code->setReadOnly(m_card->codeReadOnly());
    toScreen();
    // The optical editions show the four optical pages until a category chooses one.
    const bool optical = m_session.programId == 2 || m_session.programId == 3;
    // Position 4, the hearing aid page, stays hidden here even in the optical editions;
    // showKindTab() brings it up when its category is chosen.
    for (int i = 0; i < m_opticalPages.size(); ++i)
        m_pages->setTabVisible(m_pages->indexOf(m_opticalPages.at(i)), optical && i < 4);
    m_pages->setCurrentIndex(0);
    m_search->setFocus();
}

void Tproducts_edit_form::showCard()
{
    toScreen();
    showKindTab();
}

// Replaces the items of a combo box without the change counting as an edit. The previous value of
// m_loading is put back instead of false, because toScreen() calls this in the middle of its own
// loading and must stay protected afterwards. The box is left on the blank item, so a caller that
// needs a selection has to set it.
void Tproducts_edit_form::fillCombo(QComboBox *combo, const lists::Items &items)
{
    const bool wasLoading = m_loading;
    m_loading = true;
    combo->clear();
    combo->addItem(QString(), QVariant());
    for (const auto &[id, title] : items)
        combo->addItem(title, id);
    m_loading = wasLoading;
}

void Tproducts_edit_form::loadLists()
{
    // Editions 1 to 3 open the lists; another edition opens none.
    if (m_session.programId < 1 || m_session.programId > 3)
        return;
    // Fills each combo box bound to the column, so both unit boxes for product_measures_id get the
    // same list. Editors of another type are passed over.
    auto fillAll = [&](const QString &column, const lists::Items &items) {
        for (QWidget *w : editors(column))
            if (auto *c = qobject_cast<QComboBox *>(w))
                fillCombo(c, items);
    };
    const qint64 company = m_session.companyId;
    fillAll(QStringLiteral("product_productcategory_id"), lists::productCategories(m_db, company, lists::By::Id));
    fillAll(QStringLiteral("product_measures_id"), lists::measures(m_db, company));
    fillAll(QStringLiteral("product_measuresSecond_id"), lists::measures(m_db, company));
    fillAll(QStringLiteral("product_supplier_id"), lists::suppliers(m_db, company));
    fillAll(QStringLiteral("product_manufacturer_id"), lists::manufacturers(m_db, company));
    // Starts with the blank item alone, since the types depend on the manufacturer. toScreen()
    // fills them for the product shown.
    fillAll(QStringLiteral("product_manufacturerType_id"), {});
    // The product's VAT state is a row of the company's (as DefaultVatstate_ID names one).
    fillAll(QStringLiteral("product_vatstate_id"), lists::companyVatStates(m_db, company));
    fillAll(QStringLiteral("product_mnfID"), products::ecomItems(m_db, QStringLiteral("ecomManufacturers")));
    fillAll(QStringLiteral("product_avID"), products::ecomItems(m_db, QStringLiteral("ecomAvailabilities")));
    fillAll(QStringLiteral("product_pricelist_id"), lists::priceLists(m_db, company));
    fillAll(QStringLiteral("product_expense_id"), lists::expenses(m_db, company));
    fillAll(QStringLiteral("product_BP_id"), lists::pricingCategories(m_db));
    fillAll(QStringLiteral("product_CharDetail1_id"), lists::characteristicValues(m_db));
    fillAll(QStringLiteral("product_CharDetail2_id"), lists::characteristicValues(m_db));
    fillAll(QStringLiteral("product_user_id"), lists::users(m_db, company, lists::By::Id));
    fillAll(QStringLiteral("Product_SerialNo"), ProductLookups::serialNumberModes());
    // The optical lists are read only in the two editions that show optical pages by category,
    // which spares the others the queries.
    if (m_session.programId == 2 || m_session.programId == 3)
        for (const QString &column : lists::opticalColumns())
            fillAll(column, lists::optical(m_db, column));
}

// Reduces the category list to the given ids. The loop starts at 1 to pass over the blank item,
// which fillCombo() adds again. The items are copied out first because fillCombo() clears the same
// box. With twelve categories and two matching ids the box ends with three items and categoryRows
// is 2.
void Tproducts_edit_form::restrictCategories(const QList<qint64> &ids)
{
    lists::Items items;
    for (int i = 1; i < m_category->count(); ++i)
        if (ids.contains(m_category->itemData(i).toLongLong()))
            items.append({m_category->itemData(i), m_category->itemText(i)});
    fillCombo(m_category, items);
    m_card->categoryRows = int(items.size());
}

// Single way from an editor into the card. While m_loading is on it does nothing, which is what
// lets toScreen() and fillCombo() set editors freely. It then copies the value to the column's
// other editors and refreshes the buttons, as the first change can alter the card's state.
void Tproducts_edit_form::edited(const QString &column, const QVariant &value, QWidget *from)
{
    if (m_loading)
        return;
    m_card->setValue(column, value);
    // A second editor of the same column shows the change at once.
    m_loading = true;
    for (QWidget *w : editors(column)) {
        // The editor being typed into is left alone. Setting its text again would move the caret.
        if (w == from)
            continue;
        if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentIndex(qMax(0, c->findData(value)));
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(value.toString());
    }
    m_loading = false;
    updateButtons();
}

// textEdited reports typing but not setText(), so this binding would be quiet during toScreen()
// even without m_loading. The combo, check and text bindings use signals that also fire on changes
// made in code and depend on the flag.
void Tproducts_edit_form::bindLine(QLineEdit *edit, const QString &column)
{
    m_editors.insert(column.toLower(), edit);
    edit->setProperty(FrameProperty::DataField, column);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, edit, column](const QString &text) { edited(column, text, edit); });
}

// The value sent to the card is the item's data, the id, and not its title; the blank item sends
// an invalid variant. No event filter is set here, so Up and Down keep moving through the list.
void Tproducts_edit_form::bindCombo(QComboBox *combo, const QString &column)
{
    m_editors.insert(column.toLower(), combo);
    combo->setProperty(FrameProperty::DataField, column);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, column] { edited(column, combo->currentData(), combo); });
}

void Tproducts_edit_form::bindCheck(QCheckBox *box, const QString &column)
{
    m_editors.insert(column.toLower(), box);
    box->setProperty(FrameProperty::DataField, column);
    box->installEventFilter(this);
    // The card receives 1 or 0 instead of a boolean, which agrees with toScreen() testing for a
    // number other than 0.
    connect(box, &QCheckBox::toggled, this, [this, box, column](bool on) { edited(column, on ? 1 : 0, box); });
}

// Has no event filter, so Return and the arrow keys keep their usual meaning inside the multi-line
// text.
void Tproducts_edit_form::bindText(QPlainTextEdit *edit, const QString &column)
{
    m_editors.insert(column.toLower(), edit);
    edit->setProperty(FrameProperty::DataField, column);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, column] { edited(column, edit->toPlainText(), edit); });
}

// Shows the card's whole state: dependent lists, editors, list pages, header and buttons. It is
// called after the card has changed by any way other than typing. It writes nothing back to the
// card, because m_loading is on while editors are set.
void Tproducts_edit_form::toScreen()
{
    m_loading = true;
    // The two dependent lists come before the loop. Their items belong to the product's own
    // manufacturer and material, and the loop can select a value by its title only if the list
    // already holds it.
    fillCombo(qobject_cast<QComboBox *>(editor(QStringLiteral("product_manufacturerType_id"))),
              lists::manufacturerTypesOf(m_db, m_card->value(QStringLiteral("product_manufacturer_id"))));
    fillCombo(qobject_cast<QComboBox *>(editor(QStringLiteral("product_fakoiEpafhs_type_id"))),
              lists::contactLensTypes(m_db, m_card->value(QStringLiteral("product_fakoiEpafhs_aylh_id"))));
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        // The keys are the lower-case column names, so the card and findProductColumn() are asked
        // with those and not with the spelling used when the editors were made.
        const QVariant v = m_card->value(it.key());
        if (auto *e = qobject_cast<QLineEdit *>(it.value())) {
            const QString text = shownText(it.key(), v);
            // Setting an equal text would still move the caret and clear the undo history, so only
            // a real difference is written.
            if (e->text() != text)
                e->setText(text);
        } else if (auto *c = qobject_cast<QComboBox *>(it.value())) {
            const bool textValues = c->property("textValues").toBool();
            const bool empty = v.isNull() || !v.isValid() || v.toString().isEmpty();
            // An empty value selects the blank first item. Otherwise the search uses the type the
            // items were stored with: text for lists marked textValues, a 64-bit number for ids.
            int i = empty ? 0 : (textValues ? c->findData(v.toString()) : c->findData(v.toLongLong()));
            if (i < 0) {
                // A value the list does not hold is still shown, never replaced.
                c->addItem(v.toString(), textValues ? QVariant(v.toString()) : QVariant(v.toLongLong()));
                i = c->count() - 1;
            }
            c->setCurrentIndex(i);
        } else if (auto *b = qobject_cast<QCheckBox *>(it.value())) {
            b->setChecked(v.toInt() != 0);
        } else if (auto *t = qobject_cast<QPlainTextEdit *>(it.value())) {
            // The same reason as for the line edits: setPlainText() resets the caret and the undo
            // history.
            if (t->toPlainText() != v.toString())
                t->setPlainText(v.toString());
        }
    }
    m_loading = false;
    // Limits and production belong to a stored product.
    const bool stored = storedProductShown();
    const qint64 listed = stored ? m_card->productId() : 0;
    // toScreen() runs often, but the list pages change product only when the id differs from the
    // last one given. A new row counts as 0, so going from product 12 to a new one passes 0 once.
    if (listed != m_listsProduct) {
        m_listsProduct = listed;
        m_lists->setProduct(listed);
    }
    m_economicsPages->setTabEnabled(m_economicsPages->indexOf(m_limitsPage), stored);
    m_economicsPages->setTabEnabled(m_economicsPages->indexOf(m_productionPage), stored);
    updateHeader();
    updateButtons();
}

// Shows code and title from the card, or nothing without a row, and makes the labels of the
// required fields bold as long as the row is new.
void Tproducts_edit_form::updateHeader()
{
    const bool has = m_card->hasRow();
    m_headerCode->setText(has ? QStringLiteral("[") + m_card->value(QStringLiteral("product_code")).toString() + QStringLiteral("]")
                              : QString());
    m_headerTitle->setText(has ? m_card->value(QStringLiteral("product_title")).toString() : QString());
    const bool newRow = m_card->state() == RowState::New;
    for (QLabel *l : m_requiredLabels) {
        QFont f = l->font();
        f.setBold(newRow);
        l->setFont(f);
    }
}

// Derives the state of buttons and toolbar from the card, so it has to run after anything that may
// change the row, its state or the lot box. Delete serves two purposes: with a new or changed row
// it cancels, otherwise it deletes and needs the card's permission.
void Tproducts_edit_form::updateButtons()
{
    m_new->setEnabled(m_card->isEnabled(CardAction::New));
    m_refresh->setEnabled(m_card->isEnabled(CardAction::Refresh));
    m_store->setEnabled(m_card->isEnabled(CardAction::Store));
    switch (m_card->state()) {
    case RowState::New:
        m_delete->setText(QStringLiteral("Ακύρωση"));
        m_delete->setToolTip(QStringLiteral("Ακύρωση νέου προϊόντος"));
        // Dropping what was typed needs no right.
        m_delete->setEnabled(true);
        break;
    case RowState::Editing:
        m_delete->setText(QStringLiteral("Ακύρωση"));
        m_delete->setToolTip(QStringLiteral("Ακύρωση αλλαγών προϊόντος"));
        m_delete->setEnabled(true);
        break;
    default:
        m_delete->setText(QStringLiteral("Διαγραφή"));
        m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένου προϊόντος"));
        m_delete->setEnabled(m_card->isEnabled(CardAction::Delete));
        break;
    }
    // A linked form that is not built yet stays disabled.
    const bool shown = storedProductShown();
    for (const auto &[widget, formClass] : m_actions) {
        bool available = formClass.isEmpty() || FormRegistry::global().has(formClass);
        // This form needs more than its registration: its click handler goes through the
        // newStockMovement service, so without that function the button stays off.
        if (formClass == QLatin1String("TDirectStorageTransaction_Form"))
            available = available && bool(ProductCardServices::global().newStockMovement);
        widget->setEnabled(available && shown);
    }
    m_printBar->setEnabled(shown && FormRegistry::global().has(QStringLiteral("TLabels_Form")));
    // Follows the box on screen, which may show a change that is not stored yet;
    // ProductsLots_btnClick() stores first.
    m_lotsButton->setEnabled(m_lotBox->isChecked());
    // The toolbar items copy the finished state of their buttons, so this has to come after the
    // buttons are set, including the change of text between delete and cancel.
    m_newBar->setEnabled(m_new->isEnabled());
    m_storeBar->setEnabled(m_store->isEnabled());
    m_deleteBar->setEnabled(m_delete->isEnabled());
    m_deleteBar->setText(m_delete->text());
}

// Chooses the optical page for the current category and points the web shop tab at the product.
// The category is read from the combo box and not from the card, so the page follows a choice at
// once.
void Tproducts_edit_form::showKindTab()
{
    if (m_eshopTab) {
        // Without a row the shop tab gets product 0 and category 0. The title is looked up only
        // for a positive category id; otherwise the label is cleared.
        const qint64 ct = m_card->hasRow() ? m_card->value(QStringLiteral("product_ctID")).toLongLong() : 0;
        m_eshopTab->showProduct(m_card->hasRow() ? m_card->productId() : 0, ct, m_card->value(QStringLiteral("product_code")).toString(),
                                m_card->value(QStringLiteral("product_title")).toString());
        m_eshopCategory->setText(ct > 0 ? m_db.scalar(QStringLiteral("SELECT ctTitle FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"),
                                                      {{QStringLiteral("ct"), ct}}).toString()
                                        : QString());
    }
    // All optical pages are hidden first, so at most one is visible afterwards and a category
    // without a page leaves none.
    for (QWidget *w : m_opticalPages)
        m_pages->setTabVisible(m_pages->indexOf(w), false);
    const int edition = m_session.programId;
    const int category = m_category->currentData().toInt();
    if (m_card->isLensCard()) {
        // One of the two lens groups, by the category.
        if (category == ProductDescriptions::OphthalmicLenses || category == ProductDescriptions::ContactLenses)
            m_pages->setTabVisible(m_pages->indexOf(m_opticalPages.at(category - 1)), true);
        // A lens card is decided by the category alone; the edition test below does not apply to
        // it.
        return;
    }
    if (edition != 2 && edition != 3)
        return;
    // Category numbers count from 1 and positions from 0, so category 3 shows
    // m_opticalPages.at(2), the third page made in buildOptical(). The range test keeps other
    // categories away from the list.
    if (category >= ProductDescriptions::OphthalmicLenses && category <= ProductDescriptions::HearingAids)
        m_pages->setTabVisible(m_pages->indexOf(m_opticalPages.at(category - 1)), true);
}

// Redraws the window whether or not the product was found, so the screen agrees with the card in
// both cases. The result tells the caller which it was.
bool Tproducts_edit_form::openProduct(qint64 productId)
{
    const bool found = m_card->open(productId);
    toScreen();
    showKindTab();
    return found;
}

void Tproducts_edit_form::add_newClick()
{
    // The test is repeated here because the method can also be called directly, without passing
    // through the button.
    if (!m_new->isEnabled())
        return;
    // Both tab levels go back to their first page, since the code editor that gets the focus at
    // the end stands there.
    m_pages->setCurrentIndex(0);
    m_generalPages->setCurrentIndex(0);
    m_card->startNew();
    toScreen();
    showKindTab();
    if (QWidget *code = editor(QStringLiteral("product_code")))
        code->setFocus();
}

// Stores through the card, which reports what happened. The screen is redrawn for each outcome, a
// refusal included, and the window closes only for the two outcomes that ask for it.
void Tproducts_edit_form::store_btnClick()
{
    if (!m_store->isEnabled())
        return;
    const StoreOutcome outcome = m_card->store();
    toScreen();
    if (outcome == StoreOutcome::StoredClose || outcome == StoreOutcome::Close)
        close();
}

void Tproducts_edit_form::delete_btnClick()
{
    // Cancelling comes first and asks nothing: it drops what was typed and deletes no stored
    // product. Only an unchanged row goes on to the question below.
    if (m_card->state() == RowState::New || m_card->state() == RowState::Editing) {
        m_card->cancel();
        toScreen();
        showKindTab();
        return;
    }
    if (!m_card->hasRow() || !m_delete->isEnabled())
        return;
    if (m_card->messageBox(ProductCard::caption(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του προϊόντος ;"), QString(), true, true,
                           false, QStringLiteral("Attention"))
        != mrYes)
        return;
    // The dashes stand in the header while the deletion runs. toScreen() then writes what the card
    // holds afterwards.
    m_headerCode->setText(QStringLiteral("-"));
    m_headerTitle->setText(QStringLiteral("-"));
    m_card->deleteProduct();
    toScreen();
}

// Reads the row again and chooses the optical page anew, since the category may have changed with
// it.
void Tproducts_edit_form::refresh_btnClick()
{
    m_card->refresh();
    toScreen();
    showKindTab();
}

void Tproducts_edit_form::close_btnClick() { close(); }

void Tproducts_edit_form::SetProductPriceCalcClick()
{
    if (!m_card->hasRow())
        return;
    // The card does the calculation and holds the new prices; without toScreen() the boxes would
    // keep the old ones.
    m_card->calculatePricesFromMarkups();
    toScreen();
}

// Makes sure a stored product stands behind a window about to be opened. Pending changes are
// stored, and a refused or failed store gives false so the caller stops. Unlike store_btnClick(),
// it does not close the card on the outcomes that ask for closing. The final test also covers a
// card without a row.
bool Tproducts_edit_form::storeFirst()
{
    // A product being typed is stored before a form of it opens.
    if (m_card->state() == RowState::New || m_card->state() == RowState::Editing) {
        const StoreOutcome outcome = m_card->store();
        toScreen();
        if (outcome == StoreOutcome::Refused || outcome == StoreOutcome::Failed)
            return false;
    }
    return storedProductShown();
}

// The common condition for actions on an existing product: a positive id and a row that is neither
// new nor absent. A stored product with unsaved changes still counts.
bool Tproducts_edit_form::storedProductShown() const
{
    return m_card->productId() > 0 && m_card->state() != RowState::New && m_card->state() != RowState::None;
}

// Opens a registered form next to the card. The result is null when no stored product is shown or
// the class is not registered, so callers test it before presetting the form. Pending edits are
// not stored here; storeFirst() does that where it is needed.
QWidget *Tproducts_edit_form::linkedForm(const QString &formClass)
{
    if (!storedProductShown() || !FormRegistry::global().has(formClass))
        return nullptr;
    return openFormBeside(this, formClass);
}

void Tproducts_edit_form::CopyProductClick()
{
    if (!storedProductShown())
        return;
    // A positive result means the copy was made. Otherwise the screen is left as it is.
    if (m_card->copyProduct() > 0) {
        toScreen();
        showKindTab();
    }
}

void Tproducts_edit_form::RecalcProductClick()
{
    if (!storedProductShown())
        return;
    // The card recalculates the product; toScreen() is needed to show the new figures.
    m_card->recalculate();
    toScreen();
}

// Decides whether lot tracking may change after a click on its box. By then the binding has
// already sent the wanted value to the card, so the decision is written to both the box and the
// card. If switching on is refused, the box goes back to unchecked and the card to 0.
void Tproducts_edit_form::LotIsActiveClick(bool wanted)
{
    const bool stored = storedProductShown();
    // Movements and batches are looked up only for a stored product. A new one has no id to search
    // by and goes in with empty counts.
    const LotUses uses = stored ? lotUses(m_db, m_card->productId()) : LotUses{};
    const LotFlagOutcome outcome = lotFlagChange(stored, wanted, uses.movements, uses.batches);
    for (const QString &text : outcome.messages)
        if (m_card->messageBox)
            m_card->messageBox(ProductCard::caption(), text, QString(), false, false, true, QStringLiteral("Attention"));
    // The flag stops setChecked() from reporting itself as an edit. The value goes to the card
    // directly afterwards, and only if there is a row to hold it.
    m_loading = true;
    m_lotBox->setChecked(outcome.checked);
    m_loading = false;
    if (m_card->hasRow())
        m_card->setValue(QStringLiteral("product_LotIsActive"), outcome.checked ? 1 : 0);
    updateButtons();
}

void Tproducts_edit_form::ProductsLots_btnClick()
{
    // storeFirst() stands last because it may write to the database. It is reached only when there
    // is a row and lots are switched on, and it has to succeed, so the lots window opens on stored
    // data.
    if (!m_card->hasRow() || !m_lotBox->isChecked() || !storeFirst())
        return;
    if (QWidget *form = linkedForm(QStringLiteral("TProductsLots_edit_form")))
        QMetaObject::invokeMethod(form, "Set_Product_id", Q_ARG(int, int(m_card->productId())));
}

void Tproducts_edit_form::NewStorageTransactionClick()
{
    // Goes through a service function instead of the form registry, so the function is tested
    // before it is called.
    if (storedProductShown() && ProductCardServices::global().newStockMovement)
        ProductCardServices::global().newStockMovement(m_card->productId());
}

// The product is passed as id, code and title in one call by name. An unregistered form or a
// product not yet stored ends the method quietly.
void Tproducts_edit_form::StoragesTransactionsEditClick()
{
    QWidget *form = linkedForm(QStringLiteral("TStoragesTransactions_edit_form"));
    if (!form)
        return;
    // Preset with the product and searched at once.
    QMetaObject::invokeMethod(form, "Set_Product", Q_ARG(int, int(m_card->productId())),
                              Q_ARG(QString, m_card->value(QStringLiteral("product_code")).toString()),
                              Q_ARG(QString, m_card->value(QStringLiteral("product_title")).toString()));
}

void Tproducts_edit_form::SalesStatisticsClick()
{
    QWidget *form = linkedForm(QStringLiteral("TReport_Storage_statistika_form"));
    if (!form)
        return;
    // Filters are set through properties and named child widgets, so no header of the report form
    // is needed. They have to be in place before the click on refresh_btn at the end, which runs
    // the report with them.
    form->setProperty("Pwlhseis_Agores", 1);
    setChildText(form, QStringLiteral("code1"), m_card->value(QStringLiteral("product_code")).toString());
    setChildText(form, QStringLiteral("product_title"), m_card->value(QStringLiteral("product_title")).toString());
    form->setProperty("Calendar", m_card->parameter(QStringLiteral("StorageStatistics_Sales_Calendar")));
    form->setWindowTitle(QStringLiteral("Στατιστικά Πωλήσεων"));
    setChildText(form, QStringLiteral("Label37"), QStringLiteral("Στατιστικά Πωλήσεων"));
    clickChild(form, QStringLiteral("refresh_btn"));
}

void Tproducts_edit_form::ProductsValuationClick()
{
    QWidget *form = linkedForm(QStringLiteral("TProductsValuations_form"));
    if (!form)
        return;
    QMetaObject::invokeMethod(form, "Set_Product_id", Q_ARG(int, int(m_card->productId())));
    // The title joins code and description: code A12 with title Lamp is passed as "[A12]  -
    // Lamp".
    QMetaObject::invokeMethod(form, "Set_Product_Title",
                              Q_ARG(QString, QStringLiteral("[") + m_card->value(QStringLiteral("product_code")).toString() + QStringLiteral("]  -  ")
                                                 + m_card->value(QStringLiteral("product_title")).toString()));
}

void Tproducts_edit_form::LabelClick()
{
    QWidget *form = linkedForm(QStringLiteral("TLabels_Form"));
    if (!form)
        return;
    // The id is passed as qint64 here and as int to the other forms, because a call by name has to
    // match the parameter type of each form's method. The label is added before the form's button
    // is clicked.
    QMetaObject::invokeMethod(form, "addLabel", Q_ARG(qint64, m_card->productId()), Q_ARG(int, 1));
    clickChild(form, QStringLiteral("dxBarButton4"));
}

void Tproducts_edit_form::CustomersGroupsAgreementsClick()
{
    // The session is tested before it is dereferenced below, and storeFirst() runs last because it
    // may write. The agreements need the id of a stored product.
    if (!m_card->hasRow() || !Session::current() || !storeFirst())
        return;
    // Made directly instead of through the registry, so the setters are ordinary calls, and a new
    // window appears on each click. The id goes first and the code and title follow, all before
    // the window is shown.
    auto *form = new TcustomersGroupsAgreementsForProduct_form(m_db, *Session::current());
    form->Set_Product_id(m_card->productId());
    form->Set_Product_Code(m_card->value(QStringLiteral("product_code")).toString());
    form->Set_Product_Title(m_card->value(QStringLiteral("product_title")).toString());
    FormWindows::showInArea(form, this);
}

// Keeps the prepared search text in the card before the dialog opens, which is where eventFilter()
// finds it for the next click into the box. A chosen product is opened on this card; with none
// chosen the focus returns to the box and the card stays as it was.
void Tproducts_edit_form::Search_txt1Enter()
{
    const Session *s = Session::current();
    m_card->GLOBAL_Search_txt = ProductCard::searchText(m_search->text(), s && s->Dot2Comma == 1);
    const qint64 id = productsDialog ? productsDialog(m_card->GLOBAL_Search_txt) : 0;
    if (id > 0)
        openProduct(id);
    else
        m_search->setFocus();
}

// Adds keyboard movement between the fields. It sees the line edits and check boxes, which install
// it when they are bound, and the search box. Combo boxes and multi-line texts do not install it
// and keep their own use of the arrow keys.
bool Tproducts_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search) {
        // Clicking into the box brings back the last text searched, the caret at its end.
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason
            && !m_card->GLOBAL_Search_txt.isEmpty()) {
            m_search->setText(m_card->GLOBAL_Search_txt);
            m_search->end(false);
        }
        // Leaves before the key handling, so Return in the search box reaches returnPressed and
        // starts the search instead of moving the focus on.
        return ModuleForm::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool line = qobject_cast<QLineEdit *>(watched) != nullptr;
        // Down moves on from line edits and check boxes alike, Return and Enter only from line
        // edits. Returning true consumes the key, so the editor does not act on it as well.
        if (key == Qt::Key_Down || (line && (key == Qt::Key_Return || key == Qt::Key_Enter))) {
            focusNextChild();
            return true;
        }
        if (key == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

KOVIRA_REGISTER_FORM(Tproducts_edit_form);

} // namespace kovira
