/*
 * Fills and submits the mass insert and update of products' Magento details. The defaults of a
 * site give the first contents of the insert dialog; on submit, both actions pass the typed texts
 * through one shared check, which turns them into nullable values, and then make a single
 * procedure call with the joined id list. Each action reports by its bool and the message: bad
 * input, a negative return value and a DbError end as false with a text, while a cancelled
 * question ends as false with an empty one.
 */
#include "eshop/model/MageMassDetails.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "eshop/model/MageAdmin.h"
#include "eshop/procedures/MageMassDetails.h"
#include "eshop/procedures/MageMirror.h"
#include "eshop/procedures/SiteParameters.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kovira::eshop {

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

// Runs a one-value query for the site and turns a missing result into 0. MIN over no rows yields
// NULL, so a site without a default of that kind arrives here as null.
QVariant first(Database &db, const QString &sql, qint64 site)
{
    const QVariant v = db.scalar(sql, {{s("s"), site}});
    return v.isValid() && !v.isNull() ? v : QVariant(0);
}

QVariant textOrNull(const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed()); }

QString refusal(int code)
{
    if (code == MageBadValue)
        return s("Κάποια τιμή δεν είναι αποδεκτή: ελέγξτε τη στήλη τιμής, τις κατηγορίες και τις επιλογές του site.");
    return s("Η ενέργεια δεν ολοκληρώθηκε.");
}

// The typed values checked once for both dialogs; false with *message.
struct Checked {
    QVariant categories, newsFrom, newsTo, specialFrom, specialTo;
};
// Stops at the first bad value, so one message is said at a time and *out may be partly filled
// when it returns false. The callers use *out after true only.
bool check(const MassInput &in, Checked *out, QString *message)
{
    const QString categories = in.categories.trimmed();
    // The trimmed text is tested, but the message quotes the text as typed. An empty list is
    // accepted and becomes null below.
    if (!categories.isEmpty() && !isCategoryList(categories)) {
        *message = s("Οι κατηγορίες πρέπει να είναι αριθμοί χωρισμένοι με κόμμα (π.χ. 12,15): «%1».").arg(in.categories);
        return false;
    }
    // Null and not an empty text, because update tells a box left empty from a filled one by
    // isNull.
    out->categories = textOrNull(categories);
    // Each typed text is paired with its target, so the four dates go through the same parsing and
    // the same message.
    const std::pair<const QString *, QVariant *> dates[] = {
        {&in.newsFrom, &out->newsFrom}, {&in.newsTo, &out->newsTo}, {&in.specialFrom, &out->specialFrom}, {&in.specialTo, &out->specialTo}};
    for (const auto &[typed, value] : dates) {
        bool ok = true;
        *value = massDate(*typed, &ok);
        if (!ok) {
            *message = s("Μη έγκυρη ημερομηνία: «%1».").arg(*typed);
            return false;
        }
    }
    return true;
}
} // namespace

QVariant massDate(const QString &typed, bool *ok)
{
    *ok = true;
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    // The two-digit form is tried first, then the short one: "05/03/2024" passes the first,
    // "5/3/2024" the second, and "31/02/2024" neither, since no such day exists.
    const QDate d = QDate::fromString(t, s("dd/MM/yyyy")).isValid() ? QDate::fromString(t, s("dd/MM/yyyy")) : QDate::fromString(t, s("d/M/yyyy"));
    if (!d.isValid()) {
        *ok = false;
        return {};
    }
    // Midnight at the start of the day, for the "to" dates as well as the "from" dates.
    return QDateTime(d, QTime(0, 0));
}

MassInput massDefaults(Database &db, qint64 site)
{
    MassInput in;
    in.site = site;
    in.attributeSet = first(db, s("SELECT MIN(attributeset_entity_id) FROM Mage_AttributesSets WHERE attributeset_site_id = :s AND attributeset_is_default = 1"), site);
    in.taxClass = first(db, s("SELECT MIN(taxclass_entity_id) FROM Mage_TaxClasses WHERE taxclass_site_id = :s AND taxclass_is_default = 1"), site);
    // Categories are held as typed text, so the id is converted; without a default category the
    // box gets "0", not an empty text.
    in.categories = first(db, s("SELECT MIN(category_entity_id) FROM Mage_Categories WHERE category_site_id = :s AND category_is_default = 1"), site).toString();
    in.availability = first(db, s("SELECT MIN(availability_option_id) FROM Mage_Availabilities WHERE availability_site_id = :s AND availability_is_outofstock = 1"), site);
    const SiteDefaults d = siteDefaults(db.scalar(s("SELECT site_parameters FROM Mage_Sites WHERE site_id = :s"), {{s("s"), site}}).toString());
    in.status = d.statusId;
    in.stockScenario = d.stockScenarioId;
    in.priceField = d.priceField;
    in.specialPriceField = d.specialPriceField;
    in.storePriceField = d.storePriceField;
    in.msrpPriceField = d.msrpPriceField;
    return in;
}

MassDetails::MassDetails(Database &db, Who who) : m_db(db), m_who(who) {}

QList<std::pair<qint64, QString>> MassDetails::products(const QList<qint64> &ids) const
{
    QList<std::pair<qint64, QString>> out;
    if (ids.isEmpty())
        return out;
    // The company condition drops ids of other companies, so the result can be shorter than the
    // list. The ids travel as one joined bind, and product_id settles the order of equal titles.
    QSqlQuery &q = m_db.exec(s("SELECT product_id, product_title FROM Products WHERE product_company_id = :c AND %1 ORDER BY product_title, product_id")
                                 .arg(inIdList(m_db.dialect(), s("product_id"), s(":ids"))),
                             {{s("c"), m_who.company}, {s("ids"), IdList::join(ids)}});
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return out;
}

bool MassDetails::insert(const QList<qint64> &ids, const MassInput &in, const std::function<bool(const QString &)> &okCancel, QString *message)
{
    // An insert needs a site to create rows for; this is tested before the typed values, so it is
    // the first thing said.
    if (in.site <= 0) {
        *message = mass::NoSite;
        return false;
    }
    Checked c;
    if (!check(in, &c, message))
        return false;
    // Asked after the check, so nobody confirms a set for input that is then refused. An unset
    // choice gives toInt 0 and raises no question, and neither does a call without okCancel.
    if (in.attributeSet.toInt() == 4 && okCancel && !okCancel(mage::DefaultSetWarning)) {
        message->clear(); // cancelled: nothing to say
        return false;
    }
    try {
        const ProcResult r = proc::Mage_Init_MultipleProductsDetails(
            m_db, {.User_ID = m_who.user, .Site_ID = in.site, .Product_Ids = IdList::join(ids), .AttributeSet_Entity_id = in.attributeSet,
                   .Taxclass_entity_id = in.taxClass, .Categories_entities_ids = c.categories.toString(), .Status_id = in.status,
                   .Stocksenario_id = in.stockScenario, .Availability_option_id = in.availability, .Price_field = in.priceField,
                   .Special_price_field = in.specialPriceField, .Store_price_field = in.storePriceField, .Msrp_price_field = in.msrpPriceField,
                   .News_from = c.newsFrom, .News_to = c.newsTo, .Special_from = c.specialFrom, .Special_to = c.specialTo});
        // Only a negative value is a refusal; zero or more counts as done.
        if (r.returnValue < 0) {
            *message = refusal(r.returnValue);
            return false;
        }
    } catch (const DbError &e) {
        *message = s("Η εισαγωγή δεν έγινε: %1").arg(e.message());
        return false;
    }
    *message = mass::InsertDone;
    return true;
}

bool MassDetails::update(const QList<qint64> &ids, const MassInput &in, QString *message)
{
    Checked c;
    if (!check(in, &c, message))
        return false;
    // Keeps three states apart for the procedure: an empty optional becomes null, true becomes 1
    // and false becomes 0.
    auto tri = [](const std::optional<bool> &v) { return v ? QVariant(*v ? 1 : 0) : QVariant(); };
    // An optional is tested for holding a value, not for being true, so setting visible to false
    // counts as a change. A clear flag alone is also enough, while a price column of nothing but
    // spaces is not.
    const bool anything = in.visible || in.sync || !in.taxClass.isNull() || !c.categories.isNull() || !in.status.isNull() || !in.stockScenario.isNull()
                          || !in.availability.isNull() || !in.priceField.trimmed().isEmpty() || !in.specialPriceField.trimmed().isEmpty()
                          || !in.storePriceField.trimmed().isEmpty() || !in.msrpPriceField.trimmed().isEmpty() || !c.newsFrom.isNull() || !c.newsTo.isNull()
                          || !c.specialFrom.isNull() || !c.specialTo.isNull() || in.clearNewsFrom || in.clearNewsTo || in.clearSpecialFrom || in.clearSpecialTo;
    // The site is not part of this test: choosing one without filling anything else is still
    // nothing to change.
    if (!anything) {
        *message = mass::NothingToChange;
        return false;
    }
    try {
        const ProcResult r = proc::Mage_Update_MultipleProductsDetails(
            m_db, {.User_ID = m_who.user, .Product_Ids = IdList::join(ids), .Site_id = in.site, .Visible = tri(in.visible), .Sync = tri(in.sync),
                   .Taxclass_entity_id = in.taxClass, .Categories_entities_ids = c.categories.toString(), .Status_id = in.status,
                   .Stocksenario_id = in.stockScenario, .Availability_option_id = in.availability, .Price_field = in.priceField,
                   .Special_price_field = in.specialPriceField, .Store_price_field = in.storePriceField, .Msrp_price_field = in.msrpPriceField,
                   .News_from = c.newsFrom, .News_to = c.newsTo, .Special_from = c.specialFrom, .Special_to = c.specialTo,
                   .News_from_clear = in.clearNewsFrom ? 1 : 0, .News_to_clear = in.clearNewsTo ? 1 : 0, .Special_from_clear = in.clearSpecialFrom ? 1 : 0,
                   .Special_to_clear = in.clearSpecialTo ? 1 : 0});
        // Same convention as in insert: negative is refused, the rest is success.
        if (r.returnValue < 0) {
            *message = refusal(r.returnValue);
            return false;
        }
    } catch (const DbError &e) {
        *message = s("Η ενημέρωση δεν έγινε: %1").arg(e.message());
        return false;
    }
    *message = mass::UpdateDone;
    return true;
}

} // namespace kovira::eshop
