/*
 * Turns the search panel of the product index into SQL and describes the grid that shows the
 * result. A filter table gives each control its kind and column; IndexCriteria keeps the values
 * under the control names and walks that table to build conditions and binds. The condition then
 * goes into a data set statement or into the server mode source, together with the columns and the
 * stock per storage. Field names tie these parts together, so select lists, grid columns and
 * layout rules must agree on them.
 */
#include "products/model/ProductIndex.h"

#include "core/types/Money.h"
#include "database/Database.h"
#include "database/GreekFold.h"
#include "database/ServerRoles.h"
#include "database/Trigram.h"
#include "products/procedures/ProductColumns.h"

namespace kovira::products {

namespace {

using K = IndexFilterKind;

// Tab titles in UTF-8. The filter table and editionLayout() share these constants, so a filter and
// its tab carry the same text. They need QString::fromUtf8, since fromLatin1 would garble the
// Greek.
const char *const kGeneral = "Γενικά";
const char *const kLenses = "Οφθαλμικοί Φακοί";
const char *const kContacts = "Φακοί Επαφής";
const char *const kFrames = "Σκελετοί Οράσεως";
const char *const kSun = "Γυαλιά Ηλίου";
const char *const kChars = "Χρώμα-Μέγεθος";
const char *const kMore = "Επιπλέον";

} // namespace

// One row per search control, in the order in which the conditions are built. The first text is
// the key under which IndexCriteria stores the value, so it has to stay unique: findIndexFilter()
// stops at the first match. The column goes into the SQL as written and must therefore be a real
// column name; kinds that write a whole condition of their own, such as Gifts or MageFlag, leave
// it empty. The edition mask decides whether applies() lets the row through.
const QList<IndexFilter> &indexFilters()
{
    static const QList<IndexFilter> filters{
        // Product data.
        {"code", "", "Κωδικός :", K::Prefix, "product_code", EdAll, kGeneral, "", 0},
        {"description", "", "Περιγραφή :", K::Prefix, "product_title", EdAll, kGeneral, "", 0},
        {"typos", "", "Τύπος :", K::Prefix, "product_typos", EdAll, kGeneral, "", 0},
        {"barcode", "", "BarCode :", K::Prefix, "Product_BarCode", EdAll, kGeneral, "", 0},
        {"supplierbarcode", "", "", K::Prefix, "Product_SupplierBarCode", EdAll, kGeneral, "", 0},
        {"Category", "", "Κατηγορία Είδους :", K::Lookup, "product_productcategory_id", EdAll, kGeneral, "categories", 0},
        {"supplier", "", "Προμηθευτής :", K::Lookup, "product_supplier_id", EdAll, kGeneral, "suppliers", 0},
        {"measure", "", "Μον.Μέτρησης :", K::Lookup, "product_measures_id", EdAll, kGeneral, "measures", 0},
        {"manufacturer", "", "Κατασκευαστής :", K::Lookup, "product_manufacturer_id", EdAll, kGeneral, "manufacturers", 0},
        {"manufacturerType", "", "Τύπος Κατασκ. :", K::Lookup, "product_manufacturerType_id", EdAll, kGeneral, "manufacturerTypes", 0},
        {"ManufacturerTypeModel", "", "Μοντέλο :", K::Lookup, "product_manufacturerTypeModel_id", EdGeneral, kGeneral, "models", 0},
        {"EntranceDate1", "EntranceDate2", "Ημ.Καταχώρησης :", K::DateRange, "product_dateofentry", EdAll, kGeneral, "", 0},
        {"ChangeDate1", "ChangeDate2", "Ημ.Μεταβολής :", K::DateRange, "product_dateofchange", EdAll, kGeneral, "", 0},
        {"ActiveProduct", "", "Ενεργά :", K::Activity, "Product_notActive", EdAll, kGeneral, "", 0},
        {"eshopisActive", "", "e-shop", K::Flag, "product_eshopisActive", EdAll, kGeneral, "", 0},
        {"b2bisActive", "", "b2b", K::Flag, "product_b2bisActive", EdAll, kGeneral, "", 0},
        {"locked", "", "Κλειδωμένο", K::Flag, "Product_Locked", EdAll, kGeneral, "", 0},
        {"LotIsActive", "", "Παρακολούθηση σε παρτίδες", K::Flag, "product_LotIsActive", EdAll, kGeneral, "", 0},
        // Prices.
        {"pricelist", "", "Τιμοκατάλογος :", K::Lookup, "product_pricelist_id", EdAll, kGeneral, "priceLists", 0},
        {"vatstate", "", "Φ.Π.Α :", K::Lookup, "product_vatstate_id", EdAll, kGeneral, "vatStates", 0},
        {"Lianikh1", "Lianikh2", "Τιμή Λιανικής :", K::Range, "product_priceLianikhs", EdAll, kGeneral, "", 2},
        {"Xodrikh1", "Xodrikh2", "Τιμή Χονδρικής :", K::Range, "product_priceXodrikhs", EdAll, kGeneral, "", 2},
        {"hasGifts_chk", "", "Περιέχει δώρα", K::Gifts, "", EdAll, kGeneral, "", 0},
        // E-shop.
        {"avID", "", "Διαθεσιμότητα :", K::EcomLookup, "product_avID", EdAll, kGeneral, "ecomAvailabilities", 0},
        {"mnfID", "", "Κατασκευαστής :", K::EcomLookup, "product_mnfID", EdAll, kGeneral, "ecomManufacturers", 0},
        {"tpID", "", "Τύπος :", K::EcomType, "", EdAll, kGeneral, "ecomTypes", 0},
        {"parent_ecom", "", "Οδηγός :", K::ParentOrCode, "product_parent_ecom", EdAll, kGeneral, "", 0},
        // Colour and size (general edition).
        {"CharDetail1", "", "Χρώμα :", K::Lookup, "product_CharDetail1_id", EdGeneral, kChars, "characteristics", 0},
        {"CharDetail2", "", "Μέγεθος :", K::Lookup, "product_CharDetail2_id", EdGeneral, kChars, "characteristics", 0},
        // Spectacle lenses.
        {"fakoi_sphere1", "fakoi_sphere2", "Σφαιρικότητα :", K::Range, "product_fakoi_sphere", EdOpticals, kLenses, "", 2},
        {"fakoi_cylinder1", "fakoi_cylinder2", "Κυλινδρότητα :", K::Range, "product_fakoi_cylinder", EdOpticals, kLenses, "", 2},
        {"fakoi_moires1", "fakoi_moires2", "Μοίρες :", K::Range, "product_fakoi_moires", EdOpticals, kLenses, "", 0},
        {"fakoi_diammetros1", "fakoi_diammetros2", "Διάμετρος :", K::Range, "product_fakoi_diametros", EdOpticals, kLenses, "", 2},
        {"fakoi_add1", "fakoi_add2", "ADD :", K::Range, "product_fakoi_ADD", EdOpticals, kLenses, "", 2},
        {"fakoi_eidos", "", "Είδος :", K::Lookup, "product_fakoi_eidos_id", EdOpticals, kLenses, "optical", 0},
        {"fakoi_Color", "", "Χρώμα :", K::Lookup, "product_fakoi_color_id", EdOpticals, kLenses, "optical", 0},
        {"fakoi_Aylh", "", "Α Ύλη :", K::Lookup, "product_fakoi_Aylh_id", EdOpticals, kLenses, "optical", 0},
        // Contact lenses.
        {"fakoiEpafhs_sphere1", "fakoiEpafhs_sphere2", "Σφαίρωμα :", K::Range, "product_fakoiEpafhs_sphere", EdOpticals, kContacts, "", 2},
        {"fakoiEpafhs_cylinder1", "fakoiEpafhs_cylinder2", "Κύλινδρος :", K::Range, "product_fakoiEpafhs_cylinder", EdOpticals, kContacts, "", 2},
        {"fakoiEpafhs_moires1", "fakoiEpafhs_moires2", "Μοίρες :", K::Range, "product_fakoiEpafhs_moires", EdOpticals, kContacts, "", 0},
        {"fakoiEpafhs_kabylothta1", "fakoiEpafhs_kabylothta2", "Καμπυλότητα :", K::Range, "product_fakoiEpafhs_kabylothta", EdOpticals, kContacts, "", 2},
        {"fakoiEpafhs_ADD1", "fakoiEpafhs_ADD2", "ADD :", K::Range, "product_fakoiEpafhs_Add", EdOpticals, kContacts, "", 2},
        {"fakoiEpafhs_water1", "fakoiEpafhs_water2", " Νερό (%) :", K::Range, "product_fakoiEpafhs_water", EdOpticals, kContacts, "", 2},
        {"fakoiEpafhs_paxos1", "fakoiEpafhs_paxos2", "Πάχος (mm) :", K::Range, "product_fakoiEpafhs_paxos", EdOpticals, kContacts, "", 2},
        {"fakoiEpafhs_megethos1", "fakoiEpafhs_megethos2", "Μέγεθος :", K::Range, "product_fakoiEpafhs_megethos", EdOpticals, kContacts, "", 2},
        {"fakoiEpafhs_diametros1", "fakoiEpafhs_diametros2", "Διάμετρος :", K::Range, "product_fakoiEpafhs_diametros", EdOpticals, kContacts, "", 2},
        {"fakoiEpafhs_Color", "", "Χρώμα :", K::Lookup, "product_fakoiEpafhs_color_id", EdOpticals, kContacts, "optical", 0},
        {"fakoiEpafhs_Aylh", "", "Ά Ύλη :", K::Lookup, "product_fakoiEpafhs_aylh_id", EdOpticals, kContacts, "optical", 0},
        {"fakoiEpafhs_typos", "", "Τύπος :", K::Lookup, "product_fakoiEpafhs_type_id", EdOpticals, kContacts, "contactTypes", 0},
        {"fakoiEpafhs_periodofUse", "", "Περίοδος Χρήσης :", K::Lookup, "product_fakoiEpafhs_period_id", EdOpticals, kContacts, "optical", 0},
        // Frames.
        {"skeletoi_eidos_id", "", "Είδος :", K::Lookup, "product_skeletoi_eidos_id", EdOpticals, kFrames, "optical", 0},
        {"skeletoi_aylh_id", "", "Α Ύλη :", K::Lookup, "product_skeletoi_aylh_id", EdOpticals, kFrames, "optical", 0},
        {"skeletoi_category_id", "", "Κατηγορία :", K::Lookup, "product_skeletoi_category_id", EdOpticals, kFrames, "optical", 0},
        {"skeletoi_modello", "", "Μοντέλο :", K::OpticalText, "product_skeletoi_modello", EdOpticals, kFrames, "", 0},
        {"skeletoi_color", "", "Χρώμα :", K::OpticalText, "product_skeletoi_color", EdOpticals, kFrames, "", 0},
        {"skeletoi_megethos", "", "Μέγεθος :", K::OpticalText, "product_skeletoi_megethos", EdOpticals, kFrames, "", 0},
        {"skeletoi_megethosbraxion", "", "Μέγ. Βραχίων :", K::OpticalText, "product_skeletoi_megethosbraxion", EdOpticals, kFrames, "", 0},
        {"skeletoi_XrwmaSkeletos_text", "", "Χρώμα Σκελετού :", K::OpticalText, "product_skeletoi_colorSkeletou", EdOpticals, kFrames, "", 0},
        // Sunglasses.
        {"hliou_eidos_id", "", "Είδος :", K::Lookup, "product_hliou_eidos_id", EdOpticals, kSun, "optical", 0},
        {"hliou_aylh_id", "", "Α Ύλη :", K::Lookup, "product_hliou_aYlh_id", EdOpticals, kSun, "optical", 0},
        {"hliou_category_id", "", "Κατηγορία :", K::Lookup, "product_hliou_category_id", EdOpticals, kSun, "optical", 0},
        {"hliou_modello", "", "Μοντέλο :", K::OpticalText, "product_hliou_modello", EdOpticals, kSun, "", 0},
        {"hliou_color", "", "Χρώμα :", K::OpticalText, "product_hliou_color", EdOpticals, kSun, "", 0},
        {"hliou_megethos", "", "Μέγεθος :", K::OpticalText, "product_hliou_megethos", EdOpticals, kSun, "", 0},
        {"hliou_megethosbraxion", "", "Μέγ. Βραχίων :", K::OpticalText, "product_hliou_megethosbraxion", EdOpticals, kSun, "", 0},
        {"hliouXrwmaSkeletos_text", "", "Χρώμα Σκελετού :", K::OpticalText, "product_hliou_colorSkeletou", EdOpticals, kSun, "", 0},
        {"hliouXrwmaFakou_text", "", "Χρώμα Φακού :", K::OpticalText, "product_hliou_colorFakou", EdOpticals, kSun, "", 0},
        // Magento 1 (the chosen site) and Magento 2.
        {"ToBeSynced_checkbox", "", "Προς Συγχρονισμό Mage :", K::MageFlag, "", EdAll, kMore, "", 0},
        {"MagentoSynced_CheckBox", "", "Συγχρονισμένο :", K::MageFlag, "", EdAll, kMore, "", 0},
        {"hasMageId_CheckBox", "", "Έχει Magento ID :", K::MageFlag, "", EdAll, kMore, "", 0},
        {"MageVisible", "", "Να είναι ορατό :", K::MageFlag, "", EdAll, kMore, "", 0},
        {"Status_edit", "", "Κατάσταση :", K::MageChoice, "detail_status_id", EdAll, kMore, "mageStatus", 0},
        {"stock_scenario", "", "Διαχείριση Τεμαχίων :", K::MageChoice, "detail_stocksenario_id", EdAll, kMore, "mageStock", 0},
        {"NewFrom", "NewTo", "Νέο Από :", K::MageDates, "detail_news_from_date", EdAll, kMore, "", 0},
        {"specialFrom", "specialTo", "Προσφορά Από :", K::MageDates, "detail_special_from_date", EdAll, kMore, "", 0},
        {"categories_edit", "", "Κατηγορίες :", K::MageCategories, "", EdAll, kMore, "", 0},
        {"m2ProductsDetailsExists", "", "Έχει σύνδεση με Magento 2 :", K::Magento2, "", EdAll, kMore, "", 0},
    };
    return filters;
}

// Compares the control name exactly, case included. The pointer leads into the static table and
// stays valid for the whole run. The second control of a range, such as EntranceDate2, has no
// entry of its own and gives nullptr, as does an unknown name.
const IndexFilter *findIndexFilter(const QString &control)
{
    for (const IndexFilter &f : indexFilters())
        if (control == QLatin1String(f.control))
            return &f;
    return nullptr;
}

// The texts stand in the order of items 1 to 4 in availabilityColumn(), so the second one is the
// free quantity. Reordering them without the switch there would filter on another column.
QStringList availabilityItems()
{
    return {QStringLiteral("Υπόλοιπα"), QStringLiteral("Διαθέσιμα"), QStringLiteral("Δεσμευμένα"), QStringLiteral("Αναμενόμενα")};
}

// In the order of operators 1 to 4 in availabilityOperator(). The SQL takes its operator from
// there, not from this list.
QStringList availabilityOperators() { return {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="), QStringLiteral("<>")}; }

QStringList mageStatusItems()
{
    return {QStringLiteral("ESHOP->ΕΝΕΡΓΟ by USER or MANAGE STOCK"), QStringLiteral("ESHOP->ΑΝΕΝΕΡΓΟ by USER"),
            QStringLiteral("ESHOP->ΑΝΕΝΕΡΓΟ by MANAGE STOCK")};
}

QStringList mageStockScenarioItems()
{
    return {QStringLiteral("NO MANAGE STOCK"), QStringLiteral("MANAGE STOCK->NOT VISIBLE"), QStringLiteral("MANAGE STOCK->VISIBLE->OUT OF STOCK"),
            QStringLiteral("MANAGE STOCK ->VISIBLE->BACK ORDER")};
}

// The position is the value setActivity() takes: 0 adds no condition, 1 keeps the inactive
// products and 2 the active ones.
QStringList activityItems() { return {QStringLiteral("Όλα"), QStringLiteral("Μη Ενεργά"), QStringLiteral("Ενεργά")}; }

// ---- criteria ----------------------------------------------------------------------

void IndexCriteria::setText(const QString &control, const QString &text) { m_values.setText(control, text); }

// Null, invalid and empty ids are all stored as an invalid QVariant, the form that parts() tests
// with isValid(). Anything else becomes a 64-bit integer, so an id that arrives as the text "12"
// is compared as the number 12.
void IndexCriteria::setLookup(const QString &control, const QVariant &id)
{
    m_values.setId(control, id.isNull() || !id.isValid() || id.toString().isEmpty() ? QVariant() : QVariant(id.toLongLong()));
}

void IndexCriteria::setFlag(const QString &control, Tri state) { m_values.setTri(control, state); }

// The caption is passed on without its colon and outer blanks, so " Νερό (%) :" becomes "Νερό
// (%)". A control that is not in the table goes under its own name. The result of setNumbers() is
// handed back unchanged.
QString IndexCriteria::setRange(const QString &control, const QString &from, const QString &to)
{
    const IndexFilter *f = findIndexFilter(control);
    const QString caption = f ? QString::fromUtf8(f->caption).remove(u':').trimmed() : control;
    return m_values.setNumbers(control, caption, from, to);
}

void IndexCriteria::setDates(const QString &control, const QDate &from, const QDate &to) { m_values.setDays(control, from, to); }

// Values outside 0 to 2 are pulled to the nearest end, so -1 means all and 7 means active.
void IndexCriteria::setActivity(int item) { m_activity = qBound(0, item, 2); }

void IndexCriteria::setAvailability(int item, int op, qint64 value)
{
    // Item and operator are valid only together: if one is out of range, both become 0. parts()
    // tests the item alone and relies on this, as availabilityOperator() would read operator 0 as
    // "<>".
    const bool valid = item >= 1 && item <= 4 && op >= 1 && op <= 4;
    m_availItem = valid ? item : 0;
    m_availOp = valid ? op : 0;
    m_availValue = value;
}

QString IndexCriteria::setMageCategories(const QString &commaList)
{
    // The ids are gathered in a local list and stored only when every part is a number. So "12,
    // 15,,7" stores 12, 15 and 7, while "12,x" returns the message and leaves the earlier choice
    // in place. An empty text stores an empty list, which removes the filter.
    QList<qint64> ids;
    for (const QString &part : commaList.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok)
            return QStringLiteral("Οι κατηγορίες είναι αριθμοί χωρισμένοι με κόμμα: το «%1» δεν είναι.").arg(part.trimmed());
        ids << id;
    }
    m_mageCategories = ids;
    return QString();
}

void IndexCriteria::clear()
{
    // Only the edition is carried over; site, document, activity and all typed values return to
    // those of a new object.
    const int edition = m_edition;
    *this = IndexCriteria(edition);
}

bool IndexCriteria::applies(const IndexFilter &f) const
{
    // Editions 2 and 3 have a bit each, and any other number counts as the general edition. A
    // value stored for a control of another edition stays in the criteria but adds no condition.
    const int bit = m_edition == 2 ? EdOptical : m_edition == 3 ? EdOpticalResale : EdGeneral;
    return (f.editions & bit) != 0;
}

namespace {

// "*" at the front of the description looks inside the title: kfold(title) LIKE
// "%…%", the candidates from the trigram index (PostgreSQL's GIN index serves the LIKE
// itself; on SQLite the FTS5 table gives the ids and the LIKE re-checks them).
QString titleContains(const Dialect &d, const QString &typed, const QString &key, QVariantMap &binds)
{
    // Folding comes first, so that the pattern is compared with the title in the folded form that
    // d.fold() gives the column.
    const QString folded = greekFold(typed);
    QString pattern = QStringLiteral("%");
    QString forTrigram;
    // One pass builds two texts, the LIKE pattern and the text for the index lookup. A folded
    // "12*5%" gives the pattern "%12%5%%" and the lookup text "12*5*". A typed % or _ keeps its
    // LIKE meaning and can stand for other characters, so it has to break the trigram run; looked
    // up literally, it would make the index drop titles that the LIKE accepts.
    for (QChar c : folded) {
        if (c == u'*') {
            pattern += u'%';
            forTrigram += u'*';
            continue;
        }
        if (c == u'%' || c == u'_')
            forTrigram += u'*';
        else
            forTrigram += c;
        // A typed escape character is doubled, because alone it would take on the special meaning
        // that the ESCAPE clause below gives it.
        if (c == LikeEscapeChar)
            pattern += LikeEscapeChar;
        pattern += c;
    }
    pattern += u'%';
    QString cond = QStringLiteral("%1 LIKE :%2 ESCAPE '\\'").arg(d.fold(QStringLiteral("product_title")), key);
    binds.insert(key, pattern);
    // The index only narrows the candidates; the LIKE stays in the condition and decides. When the
    // text has no run to look up, the LIKE works alone. The FTS5 match needs a text of another
    // form than the pattern, so it has its own bind, the key with _tm added.
    if (d.engine() == Engine::SQLite && hasTrigramRun(forTrigram)) {
        cond = QStringLiteral("product_id IN (SELECT rowid FROM Trigram_Products WHERE Trigram_Products MATCH :%1_tm) AND ").arg(key) + cond;
        binds.insert(key + QStringLiteral("_tm"), trigramMatch({forTrigram}));
    } else if (d.engine() == Engine::PostgreSQL && hasTrigramRun(forTrigram)) {
        // Under a user's role the policy would keep the GIN index out of the LIKE.
        cond = QStringLiteral("product_id = ANY(%1) AND ").arg(ServerRoles::trigramIds(QStringLiteral("Products"), QStringLiteral("product_title"), key)) + cond;
    }
    return u'(' + cond + u')';
}

// Item 4 falls to the default; setAvailability() has already kept out numbers beyond 1 to 4.
// Column and operator are fixed texts, so only the value has to be bound.
const char *availabilityColumn(int item)
{
    switch (item) {
    case 1: return "product_TotalQuantity";
    case 2: return "product_freeQuantity";
    case 3: return "product_blockedquantity";
    default: return "product_Waiting";
    }
}

const char *availabilityOperator(int op)
{
    switch (op) {
    case 1: return ">";
    case 2: return "<";
    case 3: return "=";
    default: return "<>";
    }
}

// A bound of a range as its column compares: whole-number columns with a number, exact
// ones with the exact amount.
QVariant rangeBound(const QVariant &typed, bool whole) { return whole && typed.isValid() ? QVariant(typed.value<Money>().toDouble()) : typed; }

} // namespace

// The products' folded indexes, for the prefixes of the panel and of the grid's filters.
static const FoldedIndexes &productFoldedIndexes()
{
    // Static, as parts() hands its address to the condition builder and a local object would be
    // gone after the return.
    static const FoldedIndexes indexes{QStringLiteral("Products"), QStringLiteral("product_id"), QStringLiteral("ix_company"),
                                       {QStringLiteral("product_code"), QStringLiteral("product_title"), QStringLiteral("product_typos")}};
    return indexes;
}

// Walks the filter table once and returns the conditions of the filters that are set, to be joined
// with AND. Values go into binds, which the caller may already have filled. The Magento 1 filters
// add nothing while no site is chosen. Sub-selects refer to the outer row as Products.product_id,
// so the surrounding statement must offer a row source of that name.
QStringList IndexCriteria::parts(const Dialect &d, IndexGridMode mode, QVariantMap &binds) const
{
    criteria::ConditionBuilder b(d, binds, QStringLiteral("ix"));
    b.setFoldedIndexes(&productFoldedIndexes());
    const criteria::Values &v = m_values;
    // The start of a sub-select without its closing bracket, so that each Magento 1 filter can
    // append its own AND and wrap the whole in EXISTS.
    const QString mageRow = QStringLiteral("SELECT 1 FROM Mage_productsDetails md WHERE md.detail_product_id = Products.product_id"
                                           " AND md.detail_site_id = :ix_site");
    // Called only when a condition with :ix_site is about to be added, so the map holds no name
    // that the statement lacks. Several filters share the name, and a repeated insert just writes
    // the same value again.
    auto needSite = [&] { binds.insert(QStringLiteral("ix_site"), m_site); };
    // Grey would come out as NOT here, so a case that uses this has to deal with Grey first.
    auto notIf = [](Tri t) { return t == Tri::Ticked ? QString() : QStringLiteral("NOT "); };
    for (const IndexFilter &f : indexFilters()) {
        if (!applies(f))
            continue;
        const QString control = QString::fromLatin1(f.control);
        const QString column = QString::fromLatin1(f.column);
        const QString t = v.text(control);
        const QVariant id = v.id(control);
        const Tri tri = v.tri(control);
        switch (f.kind) {
        case K::Prefix:
            // Only the description knows the leading star, and the star itself is cut off: "*gold"
            // looks for gold anywhere in the title. A lone "*" gives the pattern "%%", which
            // matches any title that is not null.
            if (control == u"description" && t.startsWith(u'*'))
                b.add(titleContains(d, t.mid(1), b.key(), binds));
            else
                b.text(column, t, criteria::TextMatch::Prefix);
            break;
        case K::OpticalText:
            // The same text matches differently by mode: as a pattern in server mode, as a prefix
            // in the data set. The mode passed in must therefore be that of the statement the
            // condition goes into.
            b.text(d.castText(column), t, mode == IndexGridMode::Server ? criteria::TextMatch::Pattern : criteria::TextMatch::Prefix);
            break;
        case K::ParentOrCode:
            // The brackets matter: the parts are joined with AND, which binds tighter than OR, and
            // without them the product code half would also bring in products of other companies.
            // COALESCE reads a missing parent as empty text.
            if (!t.isEmpty())
                b.add(u'(' + criteria::textCondition(d, QStringLiteral("COALESCE(product_parent_ecom, '')"), t, criteria::TextMatch::Prefix, b.key(), binds)
                      + QStringLiteral(" OR ") + criteria::textCondition(d, QStringLiteral("product_code"), t, criteria::TextMatch::Prefix, b.key(), binds)
                      + u')');
            break;
        case K::Lookup: b.equals(column, id); break;
        // A product without a value is compared as 0.
        case K::EcomLookup: b.equals(QStringLiteral("COALESCE(%1, 0)").arg(column), id); break;
        case K::Range: {
            const auto r = v.bounds(control);
            const ProductColumn *pc = findProductColumn(column);
            // A bound of 90 on an integer column goes as the double 90, not as an exact amount. A
            // column that findProductColumn() does not know keeps the exact amount, and an empty
            // bound is passed on as it is.
            const bool whole = pc && pc->kind == ColumnKind::Integer;
            b.between(column, rangeBound(r.first, whole), rangeBound(r.second, whole));
            break;
        }
        case K::DateRange: {
            const auto r = v.bounds(control);
            // A bound that was left empty arrives here as a null QDate.
            b.days(column, r.first.toDate(), r.second.toDate());
            break;
        }
        case K::Flag: b.flag(column, tri); break;
        case K::Activity:
            // 0 adds no condition, so active and inactive products are listed together. The column
            // name is written out here, not taken from the table row.
            if (m_activity == 1)
                b.add(QStringLiteral("Product_notActive = 1"));
            else if (m_activity == 2)
                b.flag(QStringLiteral("Product_notActive"), Tri::Cleared);
            break;
        case K::EcomType: {
            if (!id.isValid())
                break;
            // The type is tested with EXISTS, so a product appears once however many types it is
            // tied to.
            QString sub = QStringLiteral("SELECT 1 FROM ProductsTypesConnect_Ecom t WHERE t.prtp_prID = Products.product_id AND t.prtp_tpID = ") + b.bind(id);
            // tpIDisActive is a tick without a row of its own in the filter table, and it counts
            // only once a type is chosen. Both end days are included: on 10 March a tie that
            // starts on 10 March at 15:00 lies before 11 March and passes, and so does one that
            // expires on 10 March at 00:00.
            if (v.tri(QStringLiteral("tpIDisActive")) == Tri::Ticked)
                sub += QStringLiteral(" AND t.prtpStartDate < %1 AND t.prtpExpiryDate >= %2").arg(d.addDays(d.today(), QStringLiteral("1")), d.today());
            b.add(QStringLiteral("EXISTS (") + sub + u')');
            break;
        }
        case K::Gifts:
            // Ticked asks for at least one gift row, cleared for none, and Grey adds nothing.
            if (tri != Tri::Grey)
                b.add(notIf(tri) + QStringLiteral("EXISTS (SELECT 1 FROM productsgifts g WHERE g.ProductGift_product_id = Products.product_id)"));
            break;
        case K::MageFlag: {
            if (tri == Tri::Grey || m_site <= 0)
                break;
            needSite();
            // With no extra test the condition asks only for a details row of the chosen site. NOT
            // stands before the whole EXISTS, so a cleared MageVisible lists products whose row is
            // not visible and also those that have no row for the site.
            QString extra;
            if (control == u"MagentoSynced_CheckBox")
                extra = QStringLiteral(" AND md.detail_sync = 1 AND md.detail_entity_id > 0");
            else if (control == u"hasMageId_CheckBox")
                extra = QStringLiteral(" AND COALESCE(md.detail_entity_id, 0) > 0");
            else if (control == u"MageVisible")
                extra = QStringLiteral(" AND md.detail_visible = 1");
            b.add(notIf(tri) + QStringLiteral("EXISTS (") + mageRow + extra + u')');
            break;
        }
        case K::MageChoice:
            // The column comes from the filter table but lives in Mage_productsDetails, hence the
            // md. put in front of it below. The details are kept per site, so without a site the
            // choice adds nothing.
            if (!id.isValid() || m_site <= 0)
                break;
            needSite();
            b.add(QStringLiteral("EXISTS (") + mageRow + QStringLiteral(" AND md.") + column + QStringLiteral(" = ") + b.bind(id) + u')');
            break;
        case K::MageDates: {
            // One date alone adds nothing here, unlike DateRange, which passes on whatever bounds
            // it has.
            if (!v.bothBounds(control) || m_site <= 0)
                break;
            needSite();
            // The inner builder writes to the same bind map, so it gets a prefix made from an
            // outer key. With the plain prefix its names could repeat those of the outer builder
            // and overwrite their values.
            criteria::ConditionBuilder inner(d, binds, b.key() + u'_');
            const auto r = v.bounds(control);
            inner.days(QStringLiteral("md.") + column, r.first.toDate(), r.second.toDate());
            b.add(QStringLiteral("EXISTS (%1 AND %2)").arg(mageRow, inner.sql()));
            break;
        }
        case K::MageCategories: {
            if (m_mageCategories.isEmpty() || m_site <= 0)
                break;
            needSite();
            // Kept in a variable because it is needed twice: as the placeholder inside the id list
            // source and as the name the joined list is bound to.
            const QString k = b.key();
            // The stored list and each chosen id compared as ",id," inside ",list,".
            b.add(QStringLiteral("EXISTS (%1 AND EXISTS (SELECT 1 FROM %2 WHERE (',' || REPLACE(md.detail_categories_entities_ids, ' ', '') || ',')"
                                 " LIKE ('%,' || %3 || ',%')))")
                      .arg(mageRow, d.idListSource(u':' + k, QStringLiteral("cats")), d.castText(QStringLiteral("cats.id"))));
            binds.insert(k, IdList::join(m_mageCategories));
            break;
        }
        case K::Magento2:
            // Only the tick filters; cleared and Grey both leave the list as it is. No site is
            // needed for this test.
            if (tri == Tri::Ticked)
                b.add(QStringLiteral("EXISTS (SELECT 1 FROM M2_productsDetails m2 WHERE m2.detail_product_id = Products.product_id)"));
            break;
        }
    }
    // The three tests from here on have no row in the filter table, so the edition does not limit
    // them. A product without a product_ctID counts as 1.
    if (m_ctId > 0)
        b.equals(QStringLiteral("COALESCE(product_ctID, 1)"), m_ctId);
    // IN lists a product once even when the document has it on several lines, where a join would
    // repeat it.
    if (m_voucher > 0)
        b.add(QStringLiteral("product_id IN (SELECT VoucherDetail_product_id FROM VouchersDetails WHERE VoucherDetail_Voucher_id = ") + b.bind(m_voucher)
              + u')');
    // Item 2 with operator 1 and value 5 gives "product_freeQuantity > " followed by the
    // placeholder that holds 5.
    if (m_availItem > 0)
        b.add(QStringLiteral("%1 %2 ").arg(QLatin1String(availabilityColumn(m_availItem)), QLatin1String(availabilityOperator(m_availOp)))
              + b.bind(m_availValue));
    return b.parts();
}

bool IndexCriteria::hasFilters(const Dialect &dialect) const
{
    // The conditions are built only to see whether there are any, so their binds are thrown away.
    // The company test is added in condition() and does not count, nor does a filter that yields
    // no SQL, such as a Magento 1 tick without a site.
    QVariantMap binds;
    return !parts(dialect, IndexGridMode::DataSet, binds).isEmpty();
}

// The company test comes first in every case, so the text is never empty and can directly follow
// WHERE. binds is added to, not cleared, and holds the values for the names in the returned text,
// so both must go to the same statement.
QString IndexCriteria::condition(const Dialect &dialect, qint64 company, IndexGridMode mode, QVariantMap &binds) const
{
    QStringList all{QStringLiteral("product_company_id = :ix_company")};
    binds.insert(QStringLiteral("ix_company"), company);
    all << parts(dialect, mode, binds);
    return all.join(QStringLiteral(" AND "));
}

// ---- columns and statements ----------------------------------------------------------

QList<IndexStorage> indexStorages(Database &db, qint64 company, const QString &visibleShops)
{
    QList<IndexStorage> out;
    // No visible shops means no storages, not all of them. A list that is not valid ends here too,
    // before the query.
    if (!IdList::isValid(visibleShops) || visibleShops.isEmpty())
        return out;
    // The order by id keeps the storages in the same positions from call to call. Those positions
    // name the binds ps0, ps1 and so on and set the order of the stock columns.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT storage_ID, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c"
                                          " AND storage_shop_id IN (SELECT id FROM ")
                               + db.dialect().idListSource(QStringLiteral(":shops")) + QStringLiteral(") ORDER BY storage_ID"),
                           {{QStringLiteral("c"), company}, {QStringLiteral("shops"), visibleShops}});
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    // exec() hands out a reference, so no local query goes out of scope here to close the result;
    // finish() does it.
    q.finish();
    return out;
}

namespace {

// The product's own columns in select and grid order. selectItems() writes the names into the SQL
// as they stand and indexColumns() makes a grid column from each, so a name added here shows up in
// both and has to exist in Products. The list is built once, on the first call.
const QStringList &ownColumnNames()
{
    static const QStringList names = [] {
        QStringList n{QStringLiteral("product_id"), QStringLiteral("product_company_id"), QStringLiteral("product_code"),
                      QStringLiteral("Product_SupplierBarCode")};
        for (int i = 1; i <= 4; ++i)
            n << QStringLiteral("Product_SupplierBarCode%1").arg(i);
        n << QStringList{
            QStringLiteral("product_title"), QStringLiteral("product_measures_id"), QStringLiteral("product_manufacturer_id"),
            QStringLiteral("product_manufacturerType_id"), QStringLiteral("Product_notActive"), QStringLiteral("product_manufacturerTypeModel_id"),
            QStringLiteral("product_CharDetail1_id"), QStringLiteral("product_CharDetail2_id"), QStringLiteral("product_typos"),
            QStringLiteral("product_supplier_id"), QStringLiteral("product_pricelist_id"), QStringLiteral("product_productcategory_id"),
            QStringLiteral("product_weight"), QStringLiteral("product_vatstate_id"), QStringLiteral("product_discount"),
            QStringLiteral("product_position"), QStringLiteral("product_markupLianikhs"), QStringLiteral("product_priceLianikhs"),
            QStringLiteral("product_markupXodrikhs"), QStringLiteral("product_priceXodrikhs"), QStringLiteral("product_dateofimport"),
            QStringLiteral("product_discount_buys"), QStringLiteral("product_dateofexport"), QStringLiteral("product_glAgorwn"),
            QStringLiteral("product_glPwlhsewn"), QStringLiteral("product_info"), QStringLiteral("product_dateofentry"),
            QStringLiteral("product_dateofchange"), QStringLiteral("product_securityLimit"), QStringLiteral("product_OrderLimit"),
            QStringLiteral("product_Waiting"), QStringLiteral("product_TotalQuantity"), QStringLiteral("product_blockedquantity"),
            QStringLiteral("product_freeQuantity"), QStringLiteral("product_dateLastImport"), QStringLiteral("product_dateLastExport"),
            QStringLiteral("product_priceLastBuy"), QStringLiteral("product_priceLastSale"), QStringLiteral("product_ProodeftikhImport"),
            QStringLiteral("product_skeletoi_colorSkeletou"), QStringLiteral("product_hliou_colorSkeletou"), QStringLiteral("product_hliou_colorFakou"),
            QStringLiteral("product_ProodeftikhExport"), QStringLiteral("product_SumImport"), QStringLiteral("product_SumExport"),
            QStringLiteral("product_ValueImport"), QStringLiteral("product_ValueExport"), QStringLiteral("product_eisfora"),
            QStringLiteral("Product_BarCode"), QStringLiteral("product_b2bisActive"), QStringLiteral("product_eshopisActive"),
            QStringLiteral("product_fakoi_sphere"), QStringLiteral("product_fakoi_cylinder"), QStringLiteral("product_fakoiEpafhs_sphere"),
            QStringLiteral("product_fakoiEpafhs_cylinder")};
        // Two digits with a leading zero: product_price01 to product_price20.
        for (int i = 1; i <= 20; ++i)
            n << QStringLiteral("product_price%1").arg(i, 2, 10, QLatin1Char('0'));
        n << QStringList{QStringLiteral("product_freeField"), QStringLiteral("product_freefield2"), QStringLiteral("product_freefield3"),
                         QStringLiteral("product_freefield4")};
        // The numbering starts at 5, since the first four free fields have names of another form
        // and are listed above.
        for (int i = 5; i <= 11; ++i)
            n << QStringLiteral("product_freeTextfield%1").arg(i);
        n << QStringList{QStringLiteral("product_hliou_aYlh_id"), QStringLiteral("product_hliou_category_id"), QStringLiteral("product_hliou_eidos_id"),
                         QStringLiteral("product_skeletoi_aylh_id"), QStringLiteral("product_skeletoi_category_id"),
                         QStringLiteral("product_skeletoi_eidos_id"), QStringLiteral("product_parent_ecom"), QStringLiteral("product_LotIsActive"),
                         QStringLiteral("product_mnfID"), QStringLiteral("product_avID"), QStringLiteral("product_ctID"), QStringLiteral("product_Sort"),
                         QStringLiteral("product_LinkSync"), QStringLiteral("Product_SerialNo"), QStringLiteral("Product_Bonus4Salesman"),
                         QStringLiteral("Product_Locked")};
        return n;
    }();
    return names;
}

// A column worked out in SQL. name is both the alias in the select list and the field of the grid,
// and expr is written in terms of Products columns. The same expression goes to every dialect, so
// it may use only what SQLite and PostgreSQL share.
struct Computed {
    const char *name;
    const char *caption;
    const char *expr;
    ColumnType type;
};

// Frame and sunglasses values joined: a product is one or the other. A size of "0" alone
// shows empty.
const QList<Computed> &computedColumns()
{
    // COALESCE is needed because || with a null gives null, so a missing value on one side would
    // wipe out the other. For the size, '0' joined with nothing is '0', which NULLIF turns into
    // null and the outer COALESCE into ''; '52' comes through as it is. The sum has no COALESCE
    // and is null when either quantity is.
    static const QList<Computed> c{
        {"Product_Anam_Plus_Free", "Ελεύθερα + Αναμενόμενα", "product_freeQuantity + product_Waiting", ColumnType::Decimal},
        {"Product_modello", "Μοντέλο", "COALESCE(product_skeletoi_modello, '') || COALESCE(product_hliou_modello, '')", ColumnType::Text},
        {"Product_color", "Χρώμα", "COALESCE(product_skeletoi_color, '') || COALESCE(product_hliou_color, '')", ColumnType::Text},
        {"Product_Size", "Μέγεθος",
         "COALESCE(NULLIF(COALESCE(product_skeletoi_megethos, '') || COALESCE(product_hliou_megethos, ''), '0'), '')", ColumnType::Text},
    };
    return c;
}

ColumnType gridType(ColumnKind k)
{
    // The default takes in quantities, which indexColumns() then gives two decimals, and any other
    // kind not named here.
    switch (k) {
    case ColumnKind::Integer: return ColumnType::Integer;
    case ColumnKind::Text:
    case ColumnKind::LongText: return ColumnType::Text;
    case ColumnKind::Money: return ColumnType::Money;
    case ColumnKind::Flag: return ColumnType::Bool;
    case ColumnKind::Date: return ColumnType::Date;
    case ColumnKind::DateTime: return ColumnType::DateTime;
    default: return ColumnType::Decimal;
    }
}

// The keys are lower case and the field is lowered before the lookup, so a key with a capital
// letter would never be found. A field without an entry, such as product_glAgorwn, gets an empty
// caption.
QString captionOf(const QString &field)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("product_id"), QStringLiteral("Α/Α")},
        {QStringLiteral("product_code"), QStringLiteral("Κωδικός")},
        {QStringLiteral("product_title"), QStringLiteral("Περιγραφή")},
        {QStringLiteral("product_typos"), QStringLiteral("Τύπος")},
        {QStringLiteral("product_barcode"), QStringLiteral("BarCode")},
        {QStringLiteral("product_supplierbarcode"), QStringLiteral("BarCode Προμηθευτή")},
        {QStringLiteral("product_pricelianikhs"), QStringLiteral("Τιμή Λιανικής")},
        {QStringLiteral("product_pricexodrikhs"), QStringLiteral("Τιμή Χονδρικής")},
        {QStringLiteral("product_totalquantity"), QStringLiteral("Υπόλοιπο")},
        {QStringLiteral("product_freequantity"), QStringLiteral("Ελεύθερα")},
        {QStringLiteral("product_blockedquantity"), QStringLiteral("Δεσμευμένα")},
        {QStringLiteral("product_waiting"), QStringLiteral("Αναμενόμενα")},
        {QStringLiteral("product_sumimport"), QStringLiteral("Σύνολο Εισαγωγών")},
        {QStringLiteral("product_sumexport"), QStringLiteral("Σύνολο Εξαγωγών")},
        {QStringLiteral("product_notactive"), QStringLiteral("Ανενεργό")},
        {QStringLiteral("product_dateofentry"), QStringLiteral("Ημ.Καταχώρησης")},
        {QStringLiteral("product_dateofchange"), QStringLiteral("Ημ.Μεταβολής")},
        {QStringLiteral("product_position"), QStringLiteral("Θέση")},
        {QStringLiteral("product_info"), QStringLiteral("Σημειώσεις")},
        {QStringLiteral("product_company_id"), QStringLiteral("Εταιρία")},
        {QStringLiteral("product_measures_id"), QStringLiteral("Μον.Μέτρησης")},
        {QStringLiteral("product_manufacturer_id"), QStringLiteral("Κατασκευαστής")},
        {QStringLiteral("product_manufacturertype_id"), QStringLiteral("Τύπος Κατασκ.")},
        {QStringLiteral("product_manufacturertypemodel_id"), QStringLiteral("Μοντέλο Κατασκ.")},
        {QStringLiteral("product_chardetail1_id"), QStringLiteral("Χρώμα")},
        {QStringLiteral("product_chardetail2_id"), QStringLiteral("Μέγεθος")},
        {QStringLiteral("product_supplier_id"), QStringLiteral("Προμηθευτής")},
        {QStringLiteral("product_pricelist_id"), QStringLiteral("Τιμοκατάλογος")},
        {QStringLiteral("product_productcategory_id"), QStringLiteral("Κατηγορία")},
        {QStringLiteral("product_weight"), QStringLiteral("Βάρος")},
        {QStringLiteral("product_vatstate_id"), QStringLiteral("Φ.Π.Α")},
        {QStringLiteral("product_discount"), QStringLiteral("Έκπτωση")},
        {QStringLiteral("product_markuplianikhs"), QStringLiteral("Κέρδος Λιανικής")},
        {QStringLiteral("product_markupxodrikhs"), QStringLiteral("Κέρδος Χονδρικής")},
        {QStringLiteral("product_dateofimport"), QStringLiteral("Ημ.Εισαγωγής")},
        {QStringLiteral("product_dateofexport"), QStringLiteral("Ημ.Εξαγωγής")},
        {QStringLiteral("product_securitylimit"), QStringLiteral("Όριο Ασφαλείας")},
        {QStringLiteral("product_orderlimit"), QStringLiteral("Όριο Παραγγελίας")},
        {QStringLiteral("product_datelastimport"), QStringLiteral("Τελ.Εισαγωγή")},
        {QStringLiteral("product_datelastexport"), QStringLiteral("Τελ.Εξαγωγή")},
        {QStringLiteral("product_pricelastbuy"), QStringLiteral("Τελ.Τιμή Αγοράς")},
        {QStringLiteral("product_pricelastsale"), QStringLiteral("Τελ.Τιμή Πώλησης")},
        {QStringLiteral("product_valueimport"), QStringLiteral("Αξία Εισαγωγών")},
        {QStringLiteral("product_valueexport"), QStringLiteral("Αξία Εξαγωγών")},
        {QStringLiteral("product_skeletoi_colorskeletou"), QStringLiteral("Χρώμα Σκελετού")},
        {QStringLiteral("product_hliou_colorskeletou"), QStringLiteral("Χρώμα Σκελετού (Ηλίου)")},
        {QStringLiteral("product_hliou_colorfakou"), QStringLiteral("Χρώμα Φακού")},
        {QStringLiteral("product_b2bisactive"), QStringLiteral("b2b")},
        {QStringLiteral("product_eshopisactive"), QStringLiteral("e-shop")},
        {QStringLiteral("product_fakoi_sphere"), QStringLiteral("Σφαιρικότητα")},
        {QStringLiteral("product_fakoi_cylinder"), QStringLiteral("Κυλινδρότητα")},
        {QStringLiteral("product_fakoiepafhs_sphere"), QStringLiteral("Σφαίρωμα Φ.Ε.")},
        {QStringLiteral("product_fakoiepafhs_cylinder"), QStringLiteral("Κύλινδρος Φ.Ε.")},
        {QStringLiteral("product_lotisactive"), QStringLiteral("Παρτίδες")},
        {QStringLiteral("product_locked"), QStringLiteral("Κλειδωμένο")},
        {QStringLiteral("product_parent_ecom"), QStringLiteral("Οδηγός")},
        {QStringLiteral("product_mnfid"), QStringLiteral("Κατασκευαστής e-shop")},
        {QStringLiteral("product_avid"), QStringLiteral("Διαθεσιμότητα e-shop")},
        {QStringLiteral("product_ctid"), QStringLiteral("Κατηγορία e-shop")},
        {QStringLiteral("product_linksync"), QStringLiteral("Προς Συγχρονισμό")},
    };
    return captions.value(field.toLower());
}

// Decides which fields get a total in the grid. It is asked for the product's own and for the
// computed columns, so the list mixes both; case does not matter.
bool summed(const QString &field)
{
    return field.compare(QLatin1String("product_freeQuantity"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("product_TotalQuantity"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("product_SumImport"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("product_SumExport"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("Product_Anam_Plus_Free"), Qt::CaseInsensitive) == 0;
}

// These three arrays are read with the same index, 0 to 3. That index also sets the order of the
// sums in the SQL and of the columns in storageColumns(), so an entry has to move in all three at
// once.
const char *const kStockSuffix[4] = {"free", "total", "blocked", "waiting"};
const char *const kStockColumn[4] = {"prodStorage_FreeQuantity", "prodStorage_totalquantity", "prodstorage_blockedquantity", "prodstorage_waiting"};
const char *const kStockCaption[4] = {"Ελεύθερα", "Υπόλοιπα", "Δεσμευμένα", "Αναμενόμενα"};

// Storage 3 with index 0 gives st3_free. The name serves as SQL alias and as grid field, and
// defaultColumnState() recognises the column by this form.
QString stockField(qint64 storage, int i) { return QStringLiteral("st%1_%2").arg(storage).arg(QLatin1String(kStockSuffix[i])); }

// SUM(CASE …) per storage and quantity, the storage ids bound.
QStringList stockAggregates(const QList<IndexStorage> &storages, QVariantMap &binds, bool aliased)
{
    QStringList out;
    // The binds are named by position, not by storage id: the first storage is ps0.
    // storageIdList() writes the same names, so both must get the same list in the same order.
    for (qsizetype s = 0; s < storages.size(); ++s) {
        const QString k = QStringLiteral("ps%1").arg(s);
        binds.insert(k, storages.at(s).id);
        // Four sums per storage, so two storages give eight. The CASE has no ELSE, so a product
        // without a row in a storage gets null there, not 0. Without aliases the sums can be told
        // apart only by their position.
        for (int i = 0; i < 4; ++i)
            out << QStringLiteral("SUM(CASE WHEN ps.prodStorage_storage_id = :%1 THEN ps.%2 END)").arg(k, QLatin1String(kStockColumn[i]))
                       + (aliased ? QStringLiteral(" AS ") + stockField(storages.at(s).id, i) : QString());
    }
    return out;
}

QString storageIdList(const QList<IndexStorage> &storages)
{
    // Writes only the placeholders; their values come from stockAggregates(), which has to fill
    // the bind map of the same statement. An empty list would leave nothing inside IN (), so both
    // callers deal with that case beforehand.
    QStringList ks;
    for (qsizetype s = 0; s < storages.size(); ++s)
        ks << QStringLiteral(":ps%1").arg(s);
    return ks.join(QStringLiteral(", "));
}

QStringList selectItems()
{
    // The product's own columns are qualified with the table name, because the grouped statement
    // also joins ProductsStorages. The computed columns follow, as they do in indexColumns().
    QStringList items;
    for (const QString &n : ownColumnNames())
        items << QStringLiteral("Products.") + n;
    for (const Computed &c : computedColumns())
        items << QStringLiteral("%1 AS %2").arg(QLatin1String(c.expr), QLatin1String(c.name));
    return items;
}

} // namespace

// Describes the grid's columns in the order of selectItems(), the product's own first and the
// computed ones after them. Type, decimals and nullability follow from the column's kind, while
// caption and total are looked up by name.
QList<GridColumn> indexColumns()
{
    QList<GridColumn> out;
    for (const QString &n : ownColumnNames()) {
        const ProductColumn *pc = findProductColumn(n);
        // A column that findProductColumn() does not know is taken as a whole number, and the
        // quantity and flag rules below pass it by.
        GridColumn c(n, captionOf(n), pc ? gridType(pc->kind) : ColumnType::Integer);
        // The key identifies the row that an edit is written to, so it cannot itself be edited.
        if (n == u"product_id") {
            c.nullable = false;
            c.readOnly = true;
        }
        if (n == u"product_title")
            c.width = 260;
        if (pc && pc->kind == ColumnKind::Quantity)
            c.decimals = 2;
        if (summed(n))
            c.summary = SummaryKind::Sum;
        if (pc && pc->kind == ColumnKind::Flag)
            c.nullable = false; // NOT NULL in the table: pages by key when sorted by it
        out << c;
    }
    for (const Computed &cc : computedColumns()) {
        GridColumn c(QString::fromLatin1(cc.name), QString::fromUtf8(cc.caption), cc.type);
        // No table column stands behind it that an edit could be written to.
        c.readOnly = true;
        if (summed(c.field))
            c.summary = SummaryKind::Sum;
        out << c;
    }
    return out;
}

QStringList indexComputedColumns()
{
    QStringList out;
    for (const Computed &c : computedColumns())
        out << QString::fromLatin1(c.name);
    return out;
}

QList<GridColumn> storageColumns(const QList<IndexStorage> &storages)
{
    // Storage by storage and then by quantity, the same nesting as in stockAggregates(). The sums
    // in serverSource() have no aliases and can be matched to these columns only through that
    // order.
    QList<GridColumn> out;
    for (const IndexStorage &s : storages)
        for (int i = 0; i < 4; ++i) {
            GridColumn c(stockField(s.id, i), s.title + u' ' + QString::fromUtf8(kStockCaption[i]), ColumnType::Decimal);
            c.readOnly = true;
            // In server mode these values come from a statement of their own and are not in the
            // row source, so a condition on such a field would find no column there.
            c.searchable = false;
            out << c;
        }
    return out;
}

QStringList indexEditableColumns()
{
    // Takes only columns whose access is Card, so a column unknown to findProductColumn() is left
    // out, and the computed ones are not even looked at. The name returned is the one from the
    // column's description, not the spelling in the list above.
    QStringList out;
    for (const QString &n : ownColumnNames()) {
        const ProductColumn *pc = findProductColumn(n);
        if (pc && pc->access == ColumnAccess::Card)
            out << pc->name;
    }
    return out;
}

// Builds the data set statement around a ready condition. The storage ids are added to the same
// bind map as ps0, ps1 and so on, names that the condition itself must not use.
QString dataSetSql(const Dialect &, const QString &condition, const QList<IndexStorage> &storages, QVariantMap &binds)
{
    QStringList items = selectItems();
    // Without storages there is nothing to add up, and leaving out the join also avoids an empty
    // IN list.
    if (storages.isEmpty())
        return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM Products WHERE ") + condition;
    // Grouped by the key, each product's stock rows of these storages turned into columns
    // (the product's own columns depend on the key, which both engines accept).
    items << stockAggregates(storages, binds, true);
    // The storage test stands in the join and not in WHERE, so a product without stock rows in
    // these storages stays in the list, with nulls in its stock columns.
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", "))
        + QStringLiteral(" FROM Products LEFT JOIN ProductsStorages ps ON ps.prodStorage_product_id = Products.product_id"
                         " AND ps.prodStorage_storage_id IN (")
        + storageIdList(storages) + QStringLiteral(") WHERE ") + condition + QStringLiteral(" GROUP BY Products.product_id");
}

// Gives the same columns as dataSetSql(), but through one sub-select for each storage and
// quantity, twelve for three storages, with no join or grouping. It takes a single value where the
// grouped form sums, so it counts on at most one stock row for a product and storage; PostgreSQL
// raises an error when such a sub-select returns more.
QString dataSetSqlCorrelated(const Dialect &, const QString &condition, const QList<IndexStorage> &storages, QVariantMap &binds)
{
    QStringList items = selectItems();
    for (qsizetype s = 0; s < storages.size(); ++s) {
        const QString k = QStringLiteral("ps%1").arg(s);
        binds.insert(k, storages.at(s).id);
        for (int i = 0; i < 4; ++i)
            items << QStringLiteral("(SELECT ps.%1 FROM ProductsStorages ps WHERE ps.prodStorage_product_id = Products.product_id"
                                    " AND ps.prodStorage_storage_id = :%2) AS %3")
                         .arg(QLatin1String(kStockColumn[i]), k, stockField(storages.at(s).id, i));
    }
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM Products WHERE ") + condition;
}

GridEditTarget indexEditTarget(const Dialect &d, qint64 company)
{
    // The scope ties an edit to one company, under the bind name ge_company, which differs from
    // the search's ix_company, so the two can stand in one map. The stamps are SQL assignments,
    // not values: they set the change time, turn product_LinkSync on and raise the row version by
    // one.
    GridEditTarget t;
    t.table = QStringLiteral("Products");
    t.keyField = QStringLiteral("product_id");
    t.scope = QStringLiteral("product_company_id = :ge_company");
    t.binds = {{QStringLiteral("ge_company"), company}};
    // The card's optimistic check reads the row version: an edit here is a write too.
    t.stamps = {QStringLiteral("product_dateofchange = ") + d.now(), QStringLiteral("product_LinkSync = 1"),
                QStringLiteral("product_RowVersion = product_RowVersion + 1")};
    t.columns = indexEditableColumns();
    return t;
}

// Wraps the table so that the computed columns become ordinary columns of the source. A WHERE
// cannot use an alias from its own select list, but it can use one from an inner select. items and
// join let a caller add expressions and the tables they read from; serverSource() gives neither.
QString serverFromSql(const QString &items, const QString &join)
{
    QStringList computed;
    for (const Computed &c : computedColumns())
        computed << QStringLiteral("%1 AS %2").arg(QLatin1String(c.expr), QLatin1String(c.name));
    // Added only when there is something, as an empty entry would leave a stray comma in the
    // select list.
    if (!items.isEmpty())
        computed << items;
    // Named as the table, so the condition's sub-selects read the same row in both modes.
    return QStringLiteral("(SELECT Products.*, ") + computed.join(QStringLiteral(", ")) + QStringLiteral(" FROM Products ") + join
        + QStringLiteral(") Products");
}

// Puts together the row source, the condition with its binds and the folded indexes for server
// mode. Stock columns and editing exclude each other: with storages the source gets attached
// columns and no edit target, and without them it gets the edit target of the company. condition
// and binds must come from the same call of IndexCriteria::condition(), or names in the text would
// lack values.
ServerModeSource serverSource(const Dialect &d, qint64 company, const QString &condition, const QVariantMap &binds,
                              const QList<IndexStorage> &storages)
{
    ServerModeSource s;
    s.table = QStringLiteral("Products");
    s.keyField = QStringLiteral("product_id");
    s.columns = indexColumns();
    s.fromSql = serverFromSql();
    s.condition = condition;
    s.binds = binds;
    s.folded = productFoldedIndexes();
    if (!storages.isEmpty()) {
        s.attached = storageColumns(storages);
        // A map of its own, because the attached SQL is a separate statement and does not contain
        // the names of the main condition.
        QVariantMap ab;
        // The product id comes first, then the sums in the order of storageColumns(). :gq_keys
        // stands for an id list and is not bound here, so whoever runs the statement has to supply
        // it. A product without rows in these storages yields no row at all, unlike in
        // dataSetSql().
        s.attachedSql = QStringLiteral("SELECT ps.prodStorage_product_id, ") + stockAggregates(storages, ab, false).join(QStringLiteral(", "))
            + QStringLiteral(" FROM ProductsStorages ps WHERE ps.prodStorage_product_id IN (SELECT id FROM ")
            + d.idListSource(QStringLiteral(":gq_keys")) + QStringLiteral(") AND ps.prodStorage_storage_id IN (") + storageIdList(storages)
            + QStringLiteral(") GROUP BY ps.prodStorage_product_id");
        s.attachedBinds = ab;
    } else {
        s.edit = indexEditTarget(d, company);
    }
    return s;
}

// ---- the form's rules ------------------------------------------------------------------

EditionLayout editionLayout(int programId)
{
    // Sets the tabs and the state of the columns that depend on the edition. Program ids 2 and 3
    // are optical, and any other id gets the general layout. The field names are stored in lower
    // case, so a column has to be looked up by its lower-case name.
    EditionLayout l;
    const QStringList chars{QStringLiteral("product_manufacturertypemodel_id"), QStringLiteral("product_chardetail1_id"),
                            QStringLiteral("product_chardetail2_id")};
    const QStringList opticalIds{QStringLiteral("product_hliou_aylh_id"),     QStringLiteral("product_hliou_category_id"),
                                 QStringLiteral("product_hliou_eidos_id"),    QStringLiteral("product_skeletoi_aylh_id"),
                                 QStringLiteral("product_skeletoi_category_id"), QStringLiteral("product_skeletoi_eidos_id")};
    const QStringList colours{QStringLiteral("product_skeletoi_colorskeletou"), QStringLiteral("product_hliou_colorskeletou"),
                              QStringLiteral("product_hliou_colorfakou")};
    const QStringList powers{QStringLiteral("product_fakoi_sphere"), QStringLiteral("product_fakoi_cylinder"),
                             QStringLiteral("product_fakoiepafhs_sphere"), QStringLiteral("product_fakoiepafhs_cylinder")};
    auto put = [&l](const QStringList &fields, ColumnState st) {
        for (const QString &f : fields)
            l.columns.insert(f, st);
    };
    const bool optical = programId == 2 || programId == 3;
    if (!optical) {
        l.tabs = {QString::fromUtf8(kChars)};
        // Agrees with the filter table, where ManufacturerTypeModel is marked for the general
        // edition. The optical branch leaves the flag at its default.
        l.modelFilter = true;
        put(chars, ColumnState::Offered);
        put(opticalIds, ColumnState::Withdrawn);
        put(colours, ColumnState::Withdrawn);
        // The lens powers are offered in the general edition too, while the other optical columns
        // are withdrawn there.
        put(powers, ColumnState::Offered);
        put({QStringLiteral("product_weight")}, ColumnState::Offered);
        return l;
    }
    l.tabs = {QString::fromUtf8(kLenses), QString::fromUtf8(kContacts), QString::fromUtf8(kFrames), QString::fromUtf8(kSun)};
    put(chars, ColumnState::Withdrawn);
    put(opticalIds, ColumnState::Offered);
    // The one point in which the two optical editions differ here: 2 shows these colours and 3
    // withdraws them.
    put(colours, programId == 2 ? ColumnState::Shown : ColumnState::Withdrawn);
    put(powers, ColumnState::Offered);
    put({QStringLiteral("product_weight")}, ColumnState::Withdrawn);
    return l;
}

ColumnState defaultColumnState(const QString &field)
{
    static const QStringList shown{QStringLiteral("product_code"),          QStringLiteral("product_title"),
                                   QStringLiteral("product_barcode"),       QStringLiteral("product_typos"),
                                   QStringLiteral("product_pricelianikhs"), QStringLiteral("product_pricexodrikhs"),
                                   QStringLiteral("product_totalquantity"), QStringLiteral("product_freequantity"),
                                   QStringLiteral("product_blockedquantity"), QStringLiteral("product_waiting"),
                                   QStringLiteral("product_anam_plus_free"), QStringLiteral("product_notactive")};
    const QString f = field.toLower();
    // && binds tighter than ||, so a field is shown when it is in the list or when it has the form
    // made by stockField(): st12_free passes, while a name such as stock_x fails on the digit.
    // at(2) stays in range, since a text that starts with "st" and contains "_" has at least three
    // characters.
    return shown.contains(f) || f.startsWith(u"st") && f.contains(u'_') && f.at(2).isDigit() ? ColumnState::Shown : ColumnState::Offered;
}

// The right and the connection can only take a requested delete away; neither of them switches it
// on by itself.
bool indexDeleteEnabled(bool requested, bool securityDelete, bool offline) { return requested && securityDelete && !offline; }

lists::Items ecomItems(Database &db, const QString &list)
{
    // The list names are those used in the filter table, and an unknown one returns an empty list
    // before any query is run. The id ends each ORDER BY, so entries with equal titles or sort
    // values keep a fixed order.
    QString sql;
    if (list == u"ecomTypes")
        sql = QStringLiteral("SELECT tpID, tpTitle FROM ProductsTypes_Ecom ORDER BY tpTitle, tpID");
    else if (list == u"ecomAvailabilities")
        sql = QStringLiteral("SELECT avID, avTitle FROM ProductsAvailabilities_Ecom ORDER BY avSort, avID");
    else if (list == u"ecomManufacturers")
        sql = QStringLiteral("SELECT mnfID, mnfTitle FROM ProductsManufacturers_ecom ORDER BY mnfSort, mnfID");
    else
        return {};
    lists::Items out;
    QSqlQuery &q = db.exec(sql);
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return out;
}

lists::Items manufacturerTypeModels(Database &db, const QVariant &typeId)
{
    lists::Items out;
    // The models depend on the chosen type, so without a type the list is empty rather than
    // complete.
    if (typeId.isNull() || !typeId.isValid() || typeId.toString().isEmpty())
        return out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT ManufacturerTypeModel_ID, ManufacturerTypeModel_Title FROM ProductsManufacturersTypesModels"
                                          " WHERE ManufacturerTypeModel_ManufacturerType_ID = :t ORDER BY ManufacturerTypeModel_Title"),
                           {{QStringLiteral("t"), typeId.toLongLong()}});
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return out;
}

// Joins the shortcut of the document's code and its number with a hyphen: "INV" and 25 give
// "INV-25". The LEFT JOIN keeps a document whose code is not found, which then shows as "-25". A
// document of another company, or an id that does not exist, gives an empty text.
QString documentCaption(Database &db, qint64 company, qint64 voucherId)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT c.VoucherCode_Shortcut, v.Voucher_Number FROM Vouchers v"
                                          " LEFT JOIN VouchersCodes c ON c.vouchercode_id = v.voucher_vouchercode_id"
                                          " WHERE v.Voucher_id = :v AND v.Voucher_Company_ID = :c"),
                           {{QStringLiteral("v"), voucherId}, {QStringLiteral("c"), company}});
    QString out;
    if (q.next())
        out = q.value(0).toString() + u'-' + q.value(1).toString();
    q.finish();
    return out;
}

} // namespace kovira::products
