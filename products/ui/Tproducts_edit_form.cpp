#include "products/ui/Tproducts_edit_form.h"

#include "core/Captions.h"
#include "core/DataModule.h"
#include "core/FormRegistry.h"
#include "core/MessageBox.h"
#include "core/Session.h"
#include "products/model/ProductDescriptions.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

CardSession sessionCard()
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

Database &mainDatabase()
{
    // The card is opened only after login, when the main connection exists.
    return DataModule::instance()->Varnholt();
}

QString priceCaption(const Session *s, int i)
{
    if (!s)
        return QString();
    const QString *captions[] = {&s->Price01, &s->Price02, &s->Price03, &s->Price04, &s->Price05, &s->Price06, &s->Price07,
                                 &s->Price08, &s->Price09, &s->Price10, &s->Price11, &s->Price12, &s->Price13, &s->Price14,
                                 &s->Price15, &s->Price16, &s->Price17, &s->Price18, &s->Price19, &s->Price20};
    return *captions[i - 1];
}

} // namespace

Tproducts_edit_form::Tproducts_edit_form(QWidget *parent) : Tproducts_edit_form(mainDatabase(), sessionCard(), parent) {}

Tproducts_edit_form::Tproducts_edit_form(Database &db, CardSession session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_card(std::make_unique<ProductCard>(db, session))
{
    setObjectName(QStringLiteral("products_edit_form"));
    setProperty("formClass", QStringLiteral("Tproducts_edit_form"));
    setWindowTitle(ProductCard::caption());
    build();
    showCard();
}

Tproducts_edit_form::~Tproducts_edit_form() = default;

QWidget *Tproducts_edit_form::page(const QString &title)
{
    auto *w = new QWidget;
    m_pages->addTab(w, title);
    return w;
}

void Tproducts_edit_form::build()
{
    auto *root = new QVBoxLayout(this);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Αναζήτηση:")));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("Search_txt1"));
    searchRow->addWidget(m_search, 1);
    root->addLayout(searchRow);
    connect(m_search, &QLineEdit::returnPressed, this, &Tproducts_edit_form::Search_txt1Enter);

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
    auto addFlag = [&](const QString &column, const QString &text, const QString &hint = {}) {
        auto *box = new QCheckBox(text);
        box->setToolTip(hint);
        header->addWidget(box);
        bindCheck(box, column);
    };
    const QString eshopHint = QStringLiteral("Αντιγραφή του προϊόντος στα προϊόντα του συνδεδεμένου eshop.");
    addFlag(QStringLiteral("Product_notActive"), QStringLiteral("Μη Ενεργό"));
    addFlag(QStringLiteral("product_eshopisActive"), QStringLiteral("e-shop"), eshopHint);
    addFlag(QStringLiteral("product_b2bisActive"), QStringLiteral("b2b"), eshopHint);
    root->addLayout(header);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_pages, 1);

    // Γενικά
    {
        QWidget *general = page(QStringLiteral("Γενικά"));
        auto *lay = new QVBoxLayout(general);
        auto *group = new QGroupBox(QStringLiteral("Στοιχεία Είδους"));
        group->setObjectName(QStringLiteral("ProductData_group"));
        auto *form = new QFormLayout(group);
        auto line = [&](const QString &column, const QString &hint, const QString &name = {}) {
            auto *e = new QLineEdit;
            e->setObjectName(name.isEmpty() ? column : name);
            e->setToolTip(hint);
            bindLine(e, column);
            return e;
        };
        auto required = [&](const QString &text) {
            auto *l = new QLabel(text);
            m_requiredLabels << l;
            return l;
        };
        auto withButtons = [&](QLineEdit *e, const QList<QPair<QString, std::function<void()>>> &buttons) {
            auto *row = new QHBoxLayout;
            row->addWidget(e, 1);
            for (const auto &[text, action] : buttons) {
                auto *b = new QToolButton;
                b->setText(text);
                b->setObjectName(e->objectName() + QStringLiteral("_btn") + QString::number(row->count()));
                connect(b, &QToolButton::clicked, this, [this, action] {
                    action();
                    toScreen();
                });
                row->addWidget(b);
            }
            return row;
        };
        QLineEdit *code = line(QStringLiteral("product_code"), QStringLiteral("Κωδικός"));
        form->addRow(required(QStringLiteral("Κωδικός :")), withButtons(code, {{QStringLiteral("…"), [this] { m_card->generateCode(); }}}));
        QLineEdit *barcode = line(QStringLiteral("Product_BarCode"), QStringLiteral("BarCode"));
        auto *barRow = withButtons(barcode, {{QStringLiteral("…"), [this] { m_card->generateBarcode(); }}});
        barRow->addWidget(line(QStringLiteral("Product_SupplierBarCode"), QStringLiteral("SupplierBarCode")));
        form->addRow(new QLabel(QStringLiteral("BarCode :")), barRow);
        QLineEdit *title = line(QStringLiteral("product_title"), QStringLiteral("Περιγραφή"), QStringLiteral("title"));
        form->addRow(required(QStringLiteral("Περιγραφή :")),
                     withButtons(title, {{QStringLiteral("…"), [this] { m_card->buildDescription(); }},
                                         {QStringLiteral("»"), [this] { m_card->copyDescription(); }}}));
        QLineEdit *alt = line(QStringLiteral("product_typos"), QStringLiteral("Εναλλακτική Περ."), QStringLiteral("name"));
        form->addRow(new QLabel(QStringLiteral("Εναλλακτική Περ. :")),
                     withButtons(alt, {{QStringLiteral("…"), [this] { m_card->buildAlternativeDescription(); }}}));
        auto combo = [&](const QString &column, const QString &hint) {
            auto *c = new QComboBox;
            c->setObjectName(column);
            c->setToolTip(hint);
            bindCombo(c, column);
            return c;
        };
        m_category = combo(QStringLiteral("product_productcategory_id"), QStringLiteral("Κατηγορία Είδους"));
        form->addRow(required(QStringLiteral("Κατηγορία Είδους :")), m_category);
        m_measure = combo(QStringLiteral("product_measures_id"), QStringLiteral("Μον.Μέτρησης"));
        form->addRow(required(QStringLiteral("Μον.Μέτρησης :")), m_measure);
        form->addRow(new QLabel(QStringLiteral("Θέση :")), line(QStringLiteral("product_position"), QStringLiteral("Θέση")));
        m_supplier = combo(QStringLiteral("product_supplier_id"), QStringLiteral("Προμηθευτής"));
        form->addRow(new QLabel(QStringLiteral("Προμηθευτής :")), m_supplier);
        m_manufacturer = combo(QStringLiteral("product_manufacturer_id"), QStringLiteral("Κατασκευαστής"));
        form->addRow(new QLabel(QStringLiteral("Κατασκευαστής :")), m_manufacturer);
        m_type = combo(QStringLiteral("product_manufacturerType_id"), QStringLiteral("Τύπος Κατασκ."));
        form->addRow(new QLabel(QStringLiteral("Τύπος Κατασκ. :")), m_type);
        auto *locked = new QCheckBox(QStringLiteral("Κλειδωμένο"));
        bindCheck(locked, QStringLiteral("Product_Locked"));
        form->addRow(QString(), locked);
        lay->addWidget(group);
        lay->addStretch();
        connect(m_manufacturer, &QComboBox::currentIndexChanged, this, [this] {
            if (m_loading)
                return;
            fillCombo(m_type, ProductLookups::manufacturerTypes(m_db, m_manufacturer->currentData()));
        });
        connect(m_category, &QComboBox::currentIndexChanged, this, [this] { showKindTab(); });
    }

    // Οικονομικά
    {
        QWidget *economics = page(QStringLiteral("Οικονομικά"));
        auto *lay = new QVBoxLayout(economics);
        auto *sub = new QTabWidget;
        lay->addWidget(sub);
        auto *basic = new QWidget;
        sub->addTab(basic, QStringLiteral("Βασικά"));
        auto *grid = new QFormLayout(basic);
        auto number = [&](const QString &column, const QString &label) {
            auto *e = new QLineEdit;
            e->setObjectName(column);
            e->setAlignment(Qt::AlignRight);
            bindLine(e, column);
            grid->addRow(label, e);
        };
        number(QStringLiteral("product_priceLianikhs"), QStringLiteral("Τιμή Λιανικής :"));
        number(QStringLiteral("product_priceXodrikhs"), QStringLiteral("Τιμή Χονδρικής :"));
        number(QStringLiteral("product_markupLianikhs"), QStringLiteral("Markup Λιανικής :"));
        number(QStringLiteral("product_markupXodrikhs"), QStringLiteral("Markup Χονδρικής :"));
        number(QStringLiteral("product_discount"), QStringLiteral("Έκπτωση Πωλ. :"));
        number(QStringLiteral("product_discount_buys"), QStringLiteral("Έκπτωση Αγ. :"));
        m_vat = new QComboBox;
        m_vat->setObjectName(QStringLiteral("product_vatstate_id"));
        bindCombo(m_vat, QStringLiteral("product_vatstate_id"));
        grid->addRow(QStringLiteral("Φ.Π.Α :"), m_vat);
        auto *prices = new QWidget;
        sub->addTab(prices, QStringLiteral("Τιμές"));
        auto *pgrid = new QGridLayout(prices);
        for (int i = 1; i <= 20; ++i) {
            const QString column = QStringLiteral("product_price%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString caption = priceCaption(Session::current(), i);
            auto *label = new QLabel(caption.isEmpty() ? QStringLiteral("Τιμή %1 :").arg(i) : caption + QStringLiteral(" :"));
            auto *e = new QLineEdit;
            e->setObjectName(column);
            e->setAlignment(Qt::AlignRight);
            bindLine(e, column);
            pgrid->addWidget(label, (i - 1) % 10, ((i - 1) / 10) * 2);
            pgrid->addWidget(e, (i - 1) % 10, ((i - 1) / 10) * 2 + 1);
        }
        auto *limits = new QWidget;
        limits->setObjectName(QStringLiteral("Limits_tab"));
        sub->addTab(limits, QStringLiteral("Όρια"));
        auto *lform = new QFormLayout(limits);
        for (const auto &[column, label] : {std::pair{QStringLiteral("product_securityLimit"), QStringLiteral("Ασφαλείας :")},
                                            std::pair{QStringLiteral("product_OrderLimit"), QStringLiteral("Aναπαραγγελίας :")}}) {
            auto *e = new QLineEdit;
            e->setObjectName(column);
            bindLine(e, column);
            lform->addRow(label, e);
        }
    }

    // Ποσότητες, Στατιστικά: kept by the database.
    {
        QWidget *stock = page(QStringLiteral("Ποσότητες"));
        auto *form = new QFormLayout(stock);
        for (const auto &[column, label] : {std::pair{QStringLiteral("product_TotalQuantity"), QStringLiteral("Υπόλοιπο :")},
                                            std::pair{QStringLiteral("product_Waiting"), QStringLiteral("Αναμενόμενα :")},
                                            std::pair{QStringLiteral("product_freeQuantity"), QStringLiteral("Διαθέσιμα :")},
                                            std::pair{QStringLiteral("product_blockedquantity"), QStringLiteral("Δεσμευμένα :")}}) {
            auto *e = new QLineEdit;
            e->setObjectName(column);
            e->setReadOnly(true);
            bindLine(e, column);
            form->addRow(label, e);
        }
        QWidget *stats = page(QStringLiteral("Στατιστικά"));
        auto *sform = new QFormLayout(stats);
        sform->addRow(new QLabel(QStringLiteral("Όλα τα πεδία αυτής της ενότητας \nυπολογίζονται αυτόματα από το \nσύστημα.")));
        for (const auto &[column, label] : {std::pair{QStringLiteral("product_dateofentry"), QStringLiteral("Ημ.Καταχώρησης :")},
                                            std::pair{QStringLiteral("product_dateofchange"), QStringLiteral("Ημ.Τελ.Μεταβολής :")},
                                            std::pair{QStringLiteral("product_priceLastBuy"), QStringLiteral("Τελ. Τιμή Αγοράς :")},
                                            std::pair{QStringLiteral("product_priceLastSale"), QStringLiteral("Τελ. Τιμή Πώλησης :")}}) {
            auto *e = new QLineEdit;
            e->setObjectName(column);
            e->setReadOnly(true);
            bindLine(e, column);
            sform->addRow(label, e);
        }
    }

    // Λοιπά Στοιχεία
    {
        QWidget *other = page(QStringLiteral("Λοιπά Στοιχεία"));
        auto *form = new QFormLayout(other);
        const Session *s = Session::current();
        const QString fields[] = {s ? s->Field01 : QString(), s ? s->Field02 : QString(), s ? s->Field03 : QString()};
        const QString columns[] = {QStringLiteral("product_freefield2"), QStringLiteral("product_freefield3"), QStringLiteral("product_freefield4")};
        for (int i = 0; i < 3; ++i) {
            auto *e = new QLineEdit;
            e->setObjectName(columns[i]);
            bindLine(e, columns[i]);
            form->addRow(fields[i].isEmpty() ? QStringLiteral("%1ο Πεδίο :").arg(i + 1) : fields[i] + QStringLiteral(" :"), e);
        }
        auto *reminder = new QLineEdit;
        reminder->setObjectName(QStringLiteral("Product_Reminder"));
        bindLine(reminder, QStringLiteral("Product_Reminder"));
        form->addRow(QStringLiteral("Σε παραστατικά :"), reminder);
        auto *info = new QPlainTextEdit;
        info->setObjectName(QStringLiteral("product_info"));
        bindText(info, QStringLiteral("product_info"));
        form->addRow(QStringLiteral("Παρατηρήσεις :"), info);
    }

    // Optical pages, shown by edition and category.
    {
        auto opticalPage = [&](const QString &title, const QList<std::pair<QString, QString>> &fields) {
            QWidget *w = page(title);
            auto *form = new QFormLayout(w);
            for (const auto &[column, label] : fields) {
                auto *e = new QLineEdit;
                e->setObjectName(column);
                bindLine(e, column);
                form->addRow(label, e);
            }
            m_opticalPages << w;
        };
        opticalPage(QStringLiteral("Οφθαλμικοί Φακοί"), {{QStringLiteral("product_fakoi_sphere"), QStringLiteral("Σφαίρωμα :")},
                                                          {QStringLiteral("product_fakoi_cylinder"), QStringLiteral("Κύλινδρος :")},
                                                          {QStringLiteral("product_fakoi_moires"), QStringLiteral("Μοίρες :")},
                                                          {QStringLiteral("product_fakoi_diametros"), QStringLiteral("Διάμετρος :")},
                                                          {QStringLiteral("product_fakoi_ADD"), QStringLiteral("ADD :")}});
        opticalPage(QStringLiteral("Φακοί Επαφής"), {{QStringLiteral("product_fakoiEpafhs_sphere"), QStringLiteral("Σφαίρωμα :")},
                                                     {QStringLiteral("product_fakoiEpafhs_cylinder"), QStringLiteral("Κύλινδρος :")},
                                                     {QStringLiteral("product_fakoiEpafhs_moires"), QStringLiteral("Μοίρες :")},
                                                     {QStringLiteral("product_fakoiEpafhs_kabylothta"), QStringLiteral("Καμπυλότητα :")},
                                                     {QStringLiteral("product_fakoiEpafhs_kabylothtaText"), QStringLiteral("Λεκτικό Καμπ / Χρώμα :")},
                                                     {QStringLiteral("product_fakoiEpafhs_diametros"), QStringLiteral("Διάμετρος :")},
                                                     {QStringLiteral("product_fakoiEpafhs_Add"), QStringLiteral("ADD :")}});
        opticalPage(QStringLiteral("Σκελετοί"), {{QStringLiteral("product_skeletoi_modello"), QStringLiteral("Μοντέλο :")},
                                                 {QStringLiteral("product_skeletoi_color"), QStringLiteral("Χρώμα :")},
                                                 {QStringLiteral("product_skeletoi_megethos"), QStringLiteral("Μέγεθος :")}});
        opticalPage(QStringLiteral("Γυαλιά Ηλίου"), {{QStringLiteral("product_hliou_modello"), QStringLiteral("Μοντέλο :")},
                                                     {QStringLiteral("product_hliou_color"), QStringLiteral("Χρώμα :")},
                                                     {QStringLiteral("product_hliou_megethos"), QStringLiteral("Μέγεθος :")}});
        opticalPage(QStringLiteral("Ακουστικά"), {{QStringLiteral("product_hearingAid_modello"), QStringLiteral("Μοντέλο :")}});
    }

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
    buttons->addStretch();
    m_close = button(QStringLiteral("close_btn"), QStringLiteral("Κλείσιμο"));
    root->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, &Tproducts_edit_form::add_newClick);
    connect(m_store, &QPushButton::clicked, this, &Tproducts_edit_form::store_btnClick);
    connect(m_delete, &QPushButton::clicked, this, &Tproducts_edit_form::delete_btnClick);
    connect(m_refresh, &QPushButton::clicked, this, &Tproducts_edit_form::refresh_btnClick);
    connect(m_close, &QPushButton::clicked, this, &Tproducts_edit_form::close_btnClick);
}

void Tproducts_edit_form::showCard()
{
    m_card->prepare(m_pages);
    m_card->lookupName = [this](const QString &column, const QVariant &id) -> QString {
        auto *combo = qobject_cast<QComboBox *>(m_editors.value(column.toLower()));
        if (combo) {
            const int i = combo->findData(id);
            return i >= 0 ? combo->itemText(i) : QString();
        }
        return id.toString();
    };
    for (QWidget *w : m_opticalPages)
        m_pages->setTabVisible(m_pages->indexOf(w), false);
    loadLists();
    if (auto *code = qobject_cast<QLineEdit *>(m_editors.value(QStringLiteral("product_code"))))
        code->setReadOnly(m_card->codeReadOnly());
    m_pages->setCurrentIndex(0);
    toScreen();
    m_search->setFocus();
}

void Tproducts_edit_form::fillCombo(QComboBox *combo, const QList<LookupItem> &items)
{
    const bool wasLoading = m_loading;
    m_loading = true;
    combo->clear();
    combo->addItem(QString(), QVariant());
    for (const LookupItem &item : items)
        combo->addItem(item.title, item.id);
    m_loading = wasLoading;
}

void Tproducts_edit_form::loadLists()
{
    // Editions 1 to 3 open the lists; another edition opens none.
    if (m_session.programId < 1 || m_session.programId > 3)
        return;
    fillCombo(m_category, ProductLookups::categories(m_db, m_session.companyId));
    fillCombo(m_measure, ProductLookups::measures(m_db, m_session.companyId));
    fillCombo(m_supplier, ProductLookups::suppliers(m_db, m_session.companyId));
    fillCombo(m_manufacturer, ProductLookups::manufacturers(m_db, m_session.companyId));
    fillCombo(m_type, {});
    fillCombo(m_vat, ProductLookups::vatStates(ProductLookups::region(m_db, m_session.companyId)));
}

void Tproducts_edit_form::restrictCategories(const QList<qint64> &ids)
{
    QList<LookupItem> items;
    for (int i = 1; i < m_category->count(); ++i)
        if (ids.contains(m_category->itemData(i).toLongLong()))
            items.append(LookupItem{m_category->itemData(i), m_category->itemText(i)});
    fillCombo(m_category, items);
    m_card->categoryRows = int(items.size());
}

void Tproducts_edit_form::bindLine(QLineEdit *edit, const QString &column)
{
    m_editors.insert(column.toLower(), edit);
    connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &text) {
        if (m_loading)
            return;
        m_card->setValue(column, text);
        updateButtons();
    });
}

void Tproducts_edit_form::bindCombo(QComboBox *combo, const QString &column)
{
    m_editors.insert(column.toLower(), combo);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, column] {
        if (m_loading)
            return;
        m_card->setValue(column, combo->currentData());
        updateButtons();
    });
}

void Tproducts_edit_form::bindCheck(QCheckBox *box, const QString &column)
{
    m_editors.insert(column.toLower(), box);
    connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
        if (m_loading)
            return;
        m_card->setValue(column, on ? 1 : 0);
        updateButtons();
    });
}

void Tproducts_edit_form::bindText(QPlainTextEdit *edit, const QString &column)
{
    m_editors.insert(column.toLower(), edit);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, column] {
        if (m_loading)
            return;
        m_card->setValue(column, edit->toPlainText());
        updateButtons();
    });
}

void Tproducts_edit_form::toScreen()
{
    fillCombo(m_type, ProductLookups::manufacturerTypes(m_db, m_card->value(QStringLiteral("product_manufacturer_id"))));
    m_loading = true;
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const QVariant v = m_card->value(it.key());
        if (auto *e = qobject_cast<QLineEdit *>(it.value())) {
            QString text = v.toString();
            if (v.metaType().id() == QMetaType::QDate)
                text = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            if (e->text() != text)
                e->setText(text);
        } else if (auto *c = qobject_cast<QComboBox *>(it.value())) {
            int i = v.isNull() || !v.isValid() ? 0 : c->findData(v.toLongLong());
            if (i < 0 && !v.isNull()) {
                c->addItem(v.toString(), v.toLongLong()); // an id the list does not hold
                i = c->count() - 1;
            }
            c->setCurrentIndex(i);
        } else if (auto *b = qobject_cast<QCheckBox *>(it.value())) {
            b->setChecked(v.toInt() != 0);
        } else if (auto *t = qobject_cast<QPlainTextEdit *>(it.value())) {
            if (t->toPlainText() != v.toString())
                t->setPlainText(v.toString());
        }
    }
    m_loading = false;
    updateHeader();
    updateButtons();
}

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

void Tproducts_edit_form::updateButtons()
{
    m_new->setEnabled(m_card->isEnabled(CardAction::New));
    m_delete->setEnabled(m_card->isEnabled(CardAction::Delete) || m_card->state() == RowState::New
                         || m_card->state() == RowState::Editing);
    m_refresh->setEnabled(m_card->isEnabled(CardAction::Refresh));
    m_store->setEnabled(m_card->isEnabled(CardAction::Store));
    switch (m_card->state()) {
    case RowState::New:
        m_delete->setText(QStringLiteral("Ακύρωση"));
        m_delete->setToolTip(QStringLiteral("Ακύρωση νέου προϊόντος"));
        break;
    case RowState::Editing:
        m_delete->setText(QStringLiteral("Ακύρωση"));
        m_delete->setToolTip(QStringLiteral("Ακύρωση αλλαγών προϊόντος"));
        break;
    default:
        m_delete->setText(QStringLiteral("Διαγραφή"));
        m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένου προϊόντος"));
        m_delete->setEnabled(m_card->isEnabled(CardAction::Delete));
        break;
    }
}

void Tproducts_edit_form::showKindTab()
{
    for (QWidget *w : m_opticalPages)
        m_pages->setTabVisible(m_pages->indexOf(w), false);
    const int edition = m_session.programId;
    if (edition != 2 && edition != 3)
        return;
    const int category = m_category->currentData().toInt();
    if (category >= ProductDescriptions::OphthalmicLenses && category <= ProductDescriptions::HearingAids)
        m_pages->setTabVisible(m_pages->indexOf(m_opticalPages.at(category - 1)), true);
}

bool Tproducts_edit_form::openProduct(qint64 productId)
{
    const bool found = m_card->open(productId);
    toScreen();
    showKindTab();
    return found;
}

void Tproducts_edit_form::add_newClick()
{
    m_pages->setCurrentIndex(0);
    m_card->startNew();
    toScreen();
    if (QWidget *code = m_editors.value(QStringLiteral("product_code")))
        code->setFocus();
}

void Tproducts_edit_form::store_btnClick()
{
    const StoreOutcome outcome = m_card->store();
    toScreen();
    if (outcome == StoreOutcome::StoredClose || outcome == StoreOutcome::Close)
        close();
}

void Tproducts_edit_form::delete_btnClick()
{
    if (m_card->state() == RowState::New || m_card->state() == RowState::Editing) {
        m_card->cancel();
        toScreen();
        return;
    }
    if (!m_card->hasRow())
        return;
    if (ShowMessageBox(ProductCard::caption(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του προϊόντος ;"), QString(), true, true,
                       false, QStringLiteral("Attention"))
        != mrYes)
        return;
    m_headerCode->setText(QStringLiteral("-"));
    m_headerTitle->setText(QStringLiteral("-"));
    m_card->deleteProduct();
    toScreen();
}

void Tproducts_edit_form::refresh_btnClick()
{
    m_card->refresh();
    toScreen();
}

void Tproducts_edit_form::close_btnClick() { close(); }

void Tproducts_edit_form::Search_txt1Enter()
{
    const Session *s = Session::current();
    m_card->GLOBAL_Search_txt = ProductCard::searchText(m_search->text(), s && s->Dot2Comma == 1);
    QList<qint64> candidates;
    const qint64 id = FindProductId(m_db, m_session.companyId, m_session.userId, m_card->GLOBAL_Search_txt, &candidates);
    if (id > 0)
        openProduct(id);
    else
        emit productSearchRequested(m_card->GLOBAL_Search_txt);
    m_search->setFocus();
}

KOVIRA_REGISTER_FORM(Tproducts_edit_form);

} // namespace kovira
