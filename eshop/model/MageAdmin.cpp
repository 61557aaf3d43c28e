/*
 * Serves the Magento side of product administration: the list of sites, the whole-catalogue
 * synchronisations, and MageDetails, which holds one open product. open has to succeed first,
 * since it sets the product and code that the other methods work with; a failed open leaves the
 * product at 0. The synchronisations themselves are done by procedures, while this code asks,
 * checks the input and passes on what they returned. Product reads and price writes carry the
 * acting user's company id.
 */
#include "eshop/model/MageAdmin.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/util/Numbers.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "eshop/model/EshopSync.h"
#include "eshop/procedures/MageMirror.h"
#include "products/procedures/ProductProceduresDecl.h"

#include <QSqlQuery>

namespace kovira::eshop {

QString mage::syncStarted(int result)
{
    return QStringLiteral("Το προϊόν θα ενημερωθεί σύντομα, παρακαλώ περιμένετε ...\nResult :%1").arg(result);
}

QList<MageSite> mageSites(Database &db)
{
    QList<MageSite> out;
    if (!lists::tableExists(db, QStringLiteral("Mage_Sites")))
        return out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT site_id, site_title, site_parameters FROM Mage_Sites ORDER BY site_id"));
    while (q.next())
        out << MageSite{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
    q.finish();
    return out;
}

QList<std::pair<QString, QString>> magePriceChoices()
{
    QList<std::pair<QString, QString>> out;
    const QStringList &fields = magePriceFields();
    for (int i = 0; i < fields.size(); ++i) {
        // The labels rest on the order of magePriceFields: index 0 is retail, 1 wholesale, and the
        // rest are numbered from 01, so index 2 reads Τιμή 01 and index 11 Τιμή 10. Reordering the
        // fields would put the wrong label on a price.
        const QString text = i == 0 ? QStringLiteral("Τιμή Λιανικής") : i == 1 ? QStringLiteral("Τιμή Χονδρικής") : QStringLiteral("Τιμή %1").arg(i - 1, 2, 10, QLatin1Char('0'));
        out << std::pair{fields[i], text};
    }
    return out;
}

// The list must leave out the choice being changed. With others false and true, a new true makes 2
// and is refused, while a new false makes 1 and passes; none chosen also passes.
bool singleChoiceAccepted(const QList<bool> &others, bool newValue)
{
    return int(others.count(true)) + (newValue ? 1 : 0) <= 1;
}

const QList<WholeSync> &wholeSyncs()
{
    // Three entries call Mage_Sync_DataFromMagento and are told apart by direction: 0 downloads
    // without a sync, 1 syncs all products to Magento afterwards, -1 takes only attribute sets and
    // categories.
    static const QList<WholeSync> all{
        {QStringLiteral("SyncChanged_btn"), QStringLiteral("Συγχρονισμός στα προϊόντα που έχουν υποστεί αλλαγές"),
         QStringLiteral("Συγχρονισμός όλων των προϊόντων που έχουν αλλαγές προς το Magento."), QStringLiteral("Mage_Sync_Products"), 0, false},
        {QStringLiteral("DataFromMagento_btn"), QStringLiteral("Κατέβασμα από Magento χωρίς συγχρονισμό προϊόντων"),
         QStringLiteral("Συγχρονισμός των Σετ Χαρακτηριστικών, Κατηγοριών και των ημερομηνιών για τα νέα προϊόντα και τις προσφορές όλων των προϊόντων "
                        "από το Magento προς το Kovira χωρίς να γίνει συγχρονισμός στο τέλος της διαδικασίας προς το Magento."),
         QStringLiteral("Mage_Sync_DataFromMagento"), 0, true},
        {QStringLiteral("DataFromMagentoAndSync_btn"), QStringLiteral("Κατέβασμα από Magento και συγχρονισμός όλων των προϊόντων"),
         QStringLiteral("Συγχρονισμός των Σετ Χαρακτηριστικών, Κατηγοριών και των ημερομηνιών για τα νέα προϊόντα και τις προσφορές όλων των προϊόντων "
                        "από το Magento προς το Kovira και στο τέλος της διαδικασίας θα γίνει συγχρονισμός προς το Magento όλων των προϊόντων."),
         QStringLiteral("Mage_Sync_DataFromMagento"), 1, true},
        {QStringLiteral("SetsAndCategories_btn"), QStringLiteral("Κατέβασμα από Magento Σετ Χαρακτηριστικών και Κατηγοριών"),
         QStringLiteral("Συγχρονισμός μόνο των Σετ Χαρακτηριστικών, Κατηγοριών."), QStringLiteral("Mage_Sync_DataFromMagento"), -1, true},
    };
    return all;
}

bool runWholeSync(Database &db, const Who &who, const Prompts &prompts, const WholeSync &run)
{
    if (!prompts.ask(mage::SyncQuestion))
        return run.refreshAfter;
    const ProcResult r = proc::Mage_Sync_WhenQueueEmpty(db, {.User_id = who.user, .Action = run.procedure, .sync_from_kovira_to_magento = run.direction, .Queued = {}});
    if (r.returnValue == MageQueueWaiting)
        prompts.say(texts::queued(r.output(QStringLiteral("@Queued")).toInt()));
    // The entry's refreshAfter comes back on each path, after a No as well, so the result does not
    // tell whether the procedure ran.
    return run.refreshAfter;
}

DetailState detailState(const QVariant &entityId, bool productError, bool groupError, bool tierError)
{
    // The missing entity id is tested first, so a product not on the site shows black even when an
    // error flag is set.
    if (entityId.isNull())
        return {mage::NotOnSite, DetailState::Black};
    if (productError || groupError || tierError)
        return {mage::HasProblem, DetailState::Red};
    return {mage::IsOk, DetailState::Green};
}

MageDetails::MageDetails(Database &db, Who who, Hooks hooks) : m_db(db), m_who(who), m_hooks(std::move(hooks)) {}

bool MageDetails::open(qint64 product, const QString &code)
{
    // Cleared before the call, so a failed open does not leave the previous product behind:
    // storePrices then writes nothing and synchronise returns false.
    m_product = 0;
    m_code.clear();
    try {
        proc::Mage_Init_ProductsDetails(m_db, {.User_ID = m_who.user, .Product_Id = product});
    } catch (const DbError &e) {
        m_hooks.prompts.say(e.message());
        return false;
    }
    m_product = product;
    m_code = code;
    return true;
}

// The inner join drops a product of another company; the left joins keep a detail row whose site,
// set, tax class or availability has no match, with a null title.
ResultSet MageDetails::rows() const
{
    // Read among the company's products only; titles from each row's own site.
    QSqlQuery &q = m_db.exec(
        QStringLiteral("SELECT s.site_title, d.*, a.attributeset_title, t.taxclass_title, v.availability_title FROM Mage_productsDetails d"
                       " JOIN Products p ON p.product_id = d.detail_product_id AND p.product_company_id = :c"
                       " LEFT JOIN Mage_Sites s ON s.site_id = d.detail_site_id"
                       " LEFT JOIN Mage_AttributesSets a ON a.attributeset_site_id = d.detail_site_id AND a.attributeset_entity_id = d.detail_attributeset_entity_id"
                       " LEFT JOIN Mage_TaxClasses t ON t.taxclass_site_id = d.detail_site_id AND t.taxclass_entity_id = d.detail_taxclass_entity_id"
                       " LEFT JOIN Mage_Availabilities v ON v.availability_site_id = d.detail_site_id AND v.availability_option_id = d.detail_availability_option_id"
                       " WHERE d.detail_product_id = :p ORDER BY d.detail_site_id"),
        {{QStringLiteral("c"), m_who.company}, {QStringLiteral("p"), m_product}});
    // The rows are copied out before finish, which discards the result set.
    ResultSet rs = ResultSet::fromQuery(q);
    q.finish();
    return rs;
}

QMap<QString, QVariant> MageDetails::prices() const
{
    QMap<QString, QVariant> out;
    const QString list = magePriceFields().join(QStringLiteral(", "));
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT ") + list + QStringLiteral(" FROM Products WHERE product_id = :p AND product_company_id = :c"),
                             {{QStringLiteral("p"), m_product}, {QStringLiteral("c"), m_who.company}});
    // Cells are matched to fields by position, since the select list was joined from the same
    // list; a product not found in the company leaves the map empty.
    if (q.next())
        for (int i = 0; i < magePriceFields().size(); ++i)
            out.insert(magePriceFields()[i], q.value(i));
    q.finish();
    return out;
}

bool MageDetails::storePrices(const QMap<QString, QString> &typed)
{
    // Nothing open or nothing typed counts as success, so a caller that stores before
    // synchronising can go on.
    if (m_product <= 0 || typed.isEmpty())
        return true;
    // All values are checked before the store is called, so one bad entry keeps the others from
    // being written too.
    QVariantMap values;
    const QList<std::pair<QString, QString>> choices = magePriceChoices();
    for (auto it = typed.constBegin(); it != typed.constEnd(); ++it) {
        if (!isMagePriceField(it.key()) || it.key().isEmpty())
            return false;
        const QString t = it.value().trimmed();
        if (t.isEmpty()) {
            // An emptied field is sent as null, not as 0.
            values.insert(it.key(), QVariant());
            continue;
        }
        bool ok = false;
        double v = amountLocale().toDouble(t, &ok);
        if (!ok)
            v = t.toDouble(&ok);
        if (!ok) {
            QString label = it.key();
            for (const auto &c : choices)
                if (c.first.compare(it.key(), Qt::CaseInsensitive) == 0)
                    label = c.second;
            m_hooks.prompts.say(QStringLiteral("Μη αποδεκτή τιμή στο πεδίο «%1»: %2\nΔεν αποθηκεύτηκε καμία τιμή.").arg(label, t));
            return false;
        }
        values.insert(it.key(), v);
    }
    // Through the product's own store, with the row's version.
    const qint64 version = m_db.scalar(QStringLiteral("SELECT product_RowVersion FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                       {{QStringLiteral("p"), m_product}, {QStringLiteral("c"), m_who.company}})
                               .toLongLong();
    try {
        const ProcResult r = proc::PostProduct(m_db, {.User_id = m_who.user, .Company_id = m_who.company, .Product_id = m_product, .RowVersion = version, .Values = values,
                                                      .New_Product_id = {}, .New_RowVersion = {}});
        if (r.returnValue < 0) {
            m_hooks.prompts.say(QStringLiteral("Οι τιμές του προϊόντος δεν αποθηκεύτηκαν (%1).").arg(r.returnValue));
            return false;
        }
    } catch (const DbError &e) {
        m_hooks.prompts.say(e.message());
        return false;
    }
    return true;
}

bool MageDetails::synchronise(bool setListOpen, const QVariant &chosenSet, const std::function<bool()> &store)
{
    if (m_product <= 0)
        return false;
    if (setListOpen && chosenSet.toLongLong() == 4 && !m_hooks.okCancel(mage::DefaultSetWarning))
        return false;
    // A store that fails stops here; otherwise the procedure would start without the edits just
    // typed.
    if (store && !store())
        return false;
    const ProcResult r = proc::Mage_Sync_Product(m_db, {.User_id = m_who.user, .param_product_id = m_product, .param_product_code = m_code, .param_actionType = QString()});
    m_hooks.prompts.say(mage::syncStarted(r.returnValue));
    // True means the procedure was called; its own result is only shown in the message.
    return true;
}

} // namespace kovira::eshop
