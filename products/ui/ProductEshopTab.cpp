#include "products/ui/ProductEshopTab.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/IdListMatch.h"
#include "products/model/EshopCardLinks.h"
#include "services/model/web/UrlOpener.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

const QString kMagentoTables = QStringLiteral("TMageDetailTables_form");
const QString kSpecsForm = QStringLiteral("Rovud_ProductsSpecs_form");

// The link rows of each list: plain types, linked products, linked categories.
const char *const kLinkCondition[3] = {" AND COALESCE(prtp_conn_prID, 0) = 0 AND COALESCE(prtp_conn_ctID, 0) = 0",
                                       " AND COALESCE(prtp_conn_prID, 0) <> 0", " AND COALESCE(prtp_conn_ctID, 0) <> 0"};

} // namespace

ProductEshopTab::ProductEshopTab(Database &db, qint64 companyId, QWidget *parent) : QWidget(parent), m_db(db), m_company(companyId)
{
    setObjectName(QStringLiteral("EshopDetails"));
    parameter = [](const QString &code) {
        Parameter p;
        if (DataModule *dm = DataModule::instance()) {
            const DataModule::ParameterValues v = dm->GetParameter(code);
            p = {v.value1.toString(), v.value2.toString(), v.value3.toString()};
        }
        return p;
    };
    say = [](const QString &text) { ShowMessageBox(QStringLiteral(" Διαχείριση Ειδών"), text, QString(), false, false, true, QStringLiteral("Next")); };

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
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
            QMetaObject::invokeMethod(w, "Set_Product_id", Q_ARG(int, int(m_product)));
            QMetaObject::invokeMethod(w, "Set_Product_code", Q_ARG(QString, m_code));
            FormWindows::showInArea(w, this);
        }
    });
    QPushButton *touch = button("cxButton1", QStringLiteral("Ενημέρωση Προϊόντος"));
    connect(touch, &QPushButton::clicked, this, [this] {
        if (m_product <= 0)
            return;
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
    // The Magento mirror's synchronisation has no body in this build yet.
    QPushButton *sync = button("Sync_btn", QStringLiteral("Συγχρονισμός"));
    sync->setEnabled(false);
    buttons->addStretch();
    root->addLayout(buttons);

    m_inner = new QTabWidget(this);
    m_inner->setObjectName(QStringLiteral("EshopPages"));
    root->addWidget(m_inner, 1);
    const char *titles[3] = {"Τύποι προϊόντος", "Συνδεόμενα προϊόντα", "Συνδεόμενες Κατηγορίες"};
    const char *other[3] = {nullptr, "Προϊόν", "Κατηγορία"};
    auto *linksPage = new QWidget(m_inner);
    auto *ll = new QHBoxLayout(linksPage);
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
        m_grids[i]->setColumnVisible(QStringLiteral("prtp_tpID"), false);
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
    showProduct(0, 0, QString(), QString());
}

ProductEshopTab::~ProductEshopTab()
{
    for (DataGrid *g : m_grids)
        if (g)
            g->setModel(nullptr);
    if (m_specs)
        m_specs->setModel(nullptr);
}

void ProductEshopTab::showProduct(qint64 productId, qint64 categoryId, const QString &code, const QString &title)
{
    m_product = productId;
    m_category = categoryId;
    m_code = code;
    m_title = title;
    m_magento->setEnabled(productId > 0 && FormRegistry::global().has(kMagentoTables));
    m_specsForm->setEnabled(productId > 0 && FormRegistry::global().has(kSpecsForm));
    reloadLinks();
    // Without a web-shop category there are no specifications to show.
    m_inner->setTabEnabled(m_inner->indexOf(m_specsPage), categoryId > 0);
    if (categoryId > 0)
        reloadSpecs();
    else
        m_specsModel->clear();
}

void ProductEshopTab::reloadLinks()
{
    for (int i = 0; i < 3; ++i) {
        m_models[i]->clear();
        if (m_product <= 0)
            continue;
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT l.*, COALESCE(t.tpCode, t.tpTitle) AS tpCode FROM ProductsTypesConnect_Ecom l"
                                                " LEFT JOIN ProductsTypes_Ecom t ON t.tpID = l.prtp_tpID WHERE l.prtp_prID = :p")
                                     + QLatin1String(kLinkCondition[i]) + QStringLiteral(" ORDER BY l.prtpStartDate, l.prtp_tpID"),
                                 {{QStringLiteral("p"), m_product}});
        m_models[i]->load(q);
        q.finish();
    }
}

void ProductEshopTab::reloadSpecs()
{
    // The category's path is a comma list; only its whole numbers are used, bound.
    const QVariant path = m_db.scalar(QStringLiteral("SELECT ctTreeIDs FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"), {{QStringLiteral("ct"), m_category}});
    QStringList ids;
    for (const QString &part : path.toString().split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok && id > 0)
            ids << QString::number(id);
    }
    if (!ids.contains(QString::number(m_category)))
        ids << QString::number(m_category);
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT s.spID, s.spCode, c.ctTitle FROM ECOM_Specs s LEFT JOIN ProductsCategories_ECOM c ON c.\"ctID\" = s.sp_ctID"
                                            " WHERE ")
                                 + inIdList(m_db.dialect(), QStringLiteral("s.sp_ctID"), QStringLiteral(":ids"))
                                 + QStringLiteral(" ORDER BY c.ctTreePath, s.spSort, s.spCode"),
                             {{QStringLiteral("ids"), ids.join(u',')}});
    m_specsModel->load(q);
    q.finish();
}

bool ProductEshopTab::open(const QUrl &url)
{
    if (url.isLocalFile())
        return web::UrlOpener::openUserFile(url.toLocalFile());
    return web::UrlOpener::open(url);
}

bool ProductEshopTab::openTextsPage()
{
    const QUrl url = textsPageUrl(parameter(QStringLiteral("LinkForEshopProductsEditPage")).value1, m_product);
    return !url.isEmpty() && open(url);
}

bool ProductEshopTab::openSpecValuePage()
{
    if (m_product <= 0) {
        say(QStringLiteral("Επιλέξτε προϊόν για να συνεχίσετε."));
        return false;
    }
    const QVariant spec = m_specs->focusedRow() >= 0 ? m_specs->focusedValue(QStringLiteral("spID")) : QVariant();
    if (!spec.isValid() || spec.isNull())
        return false;
    const QUrl url = specValuePageUrl(editPage, spec.toLongLong(), m_product);
    return !url.isEmpty() && open(url);
}

bool ProductEshopTab::openPicture()
{
    if (m_product <= 0)
        return false;
    const Parameter p = parameter(QStringLiteral("EshopProductImages"));
    const PictureTarget t = pictureTarget(m_db, m_company, m_product, p.value1, p.value2, p.value3);
    if (!t.ok()) {
        if (!t.error.isEmpty())
            say(t.error);
        return false;
    }
    return open(t.url);
}

bool ProductEshopTab::openFreeField(const QString &content)
{
    const QUrl url = freeFieldUrl(content);
    return !url.isEmpty() && web::UrlOpener::open(url);
}

} // namespace kovira
