/*
 * Finds the product for a lens described by its measurements and creates one if none is found.
 * Voucher_ProductManipulation reads the parameters into a LensWanted; findOrCreateLens()
 * normalises them and builds a text key with opticalKey(). It looks for the key first, then for a
 * matching catalogue product, and only then reserves the key and inserts the product. Concurrent
 * calls meet at the key row, so the reservation has to come before the product insert.
 */
#include "products/procedures/OpticalProducts.h"

#include "database/Procedure.h"
#include "products/model/ProductDescriptions.h"

#include <QSqlQuery>

#include <cmath>

using namespace kovira;

namespace kovira::products {

// Two decimals for each number and trimmed text in one letter case give equal lenses equal keys.
// Category 3, type 12, values -1.5 and 0, colour 0, no curve text and side r give
// 3|12|-1.50|0.00|0||R. Stored keys depend on this layout, so a change of order or format would
// stop them from matching.
QString opticalKey(int category, qint64 manufacturerType, const QList<double> &values, int colour, const QString &curveText, const QString &side)
{
    QStringList parts{QString::number(category), QString::number(manufacturerType)};
    for (double v : values)
        parts << QString::number(v, 'f', 2);
    parts << QString::number(colour) << curveText.trimmed().toLower() << side.trimmed().toUpper();
    return parts.join(u'|');
}

} // namespace kovira::products

namespace {

// Halves go away from zero: 2.125 gives 2.13 and -2.125 gives -2.13.
double rounded2(double v) { return std::round(v * 100.0) / 100.0; }

} // namespace

namespace kovira::products {

// The prices in wanted are used only when a product is created; one that is found keeps its own.
qint64 findOrCreateLens(ProcContext &ctx, qint64 user, qint64 company, const LensWanted &wanted)
{
    const int category = wanted.category;
    const qint64 type = wanted.manufacturerType;
    // The code below treats whatever is not an ophthalmic lens as a contact lens, so other
    // categories must stop here.
    if (category != products::ProductDescriptions::OphthalmicLenses && category != products::ProductDescriptions::ContactLenses)
        ctx.fail(QStringLiteral("Η κατηγορία του προϊόντος πρέπει να είναι φακοί οράσεως ή φακοί επαφής."));
    if (type <= 0)
        ctx.fail(QStringLiteral("Δεν έχετε διαλέξει Τύπο Κατασκευαστή"));
    const bool lens = category == products::ProductDescriptions::OphthalmicLenses;
    // Values are rounded once, and the same numbers go into the key, the search and the insert.
    // Without this, a sphere typed as 1.254 would be saved under one value and searched under
    // another. The axis is a whole number, and so is the diameter of an ophthalmic lens, which has
    // no curve.
    const double sphere = rounded2(wanted.sphere), cylinder = rounded2(wanted.cylinder), axis = std::round(wanted.axis), add = rounded2(wanted.add),
                 diameter = lens ? std::round(wanted.diameter) : rounded2(wanted.diameter), curve = lens ? 0.0 : rounded2(wanted.curve);
    const int colour = wanted.colour;
    const QString curveText = lens ? QString() : wanted.curveText.trimmed().left(100);
    const QString side = wanted.side.trimmed().toUpper().left(10);
    const QString key = products::opticalKey(category, type, {sphere, cylinder, axis, add, diameter, curve}, colour, curveText, side);

    const Binds keyBinds{{QStringLiteral("c"), company}, {QStringLiteral("k"), key}};
    // The join to Products leaves out a key whose product row is missing, as well as one still
    // holding the placeholder 0.
    const QString byKey = QStringLiteral("SELECT k.ProductOpticalKey_product_id FROM ProductsOpticalKeys k JOIN Products p ON p.product_id = k.ProductOpticalKey_product_id"
                                         " WHERE k.ProductOpticalKey_company_id = :c AND k.ProductOpticalKey_Key = :k");
    if (const qint64 id = ctx.scalar(byKey, keyBinds).toLongLong(); id > 0)
        return id;

    // A catalogue product with these values (the catalogue keeps no eye side).
    Binds b{{QStringLiteral("c"), company}, {QStringLiteral("cat"), category}, {QStringLiteral("t"), type},
            {QStringLiteral("s"), sphere}, {QStringLiteral("cy"), cylinder}, {QStringLiteral("ax"), axis},
            {QStringLiteral("ad"), add}, {QStringLiteral("d"), diameter}, {QStringLiteral("col"), colour}};
    QString match = QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :c AND product_productcategory_id = :cat"
                                   " AND product_manufacturerType_id = :t AND Product_notActive = 0");
    if (lens) {
        // An empty column counts as 0, so a product saved without an addition matches a wanted
        // addition of 0.
        match += QStringLiteral(" AND COALESCE(product_fakoi_sphere, 0) = :s AND COALESCE(product_fakoi_cylinder, 0) = :cy"
                                " AND COALESCE(product_fakoi_moires, 0) = :ax AND COALESCE(product_fakoi_ADD, 0) = :ad"
                                " AND COALESCE(product_fakoi_diametros, 0) = :d AND COALESCE(product_fakoi_color_id, 0) = :col");
    } else {
        match += QStringLiteral(" AND COALESCE(product_fakoiEpafhs_sphere, 0) = :s AND COALESCE(product_fakoiEpafhs_cylinder, 0) = :cy"
                                " AND COALESCE(product_fakoiEpafhs_moires, 0) = :ax AND COALESCE(product_fakoiEpafhs_Add, 0) = :ad"
                                " AND COALESCE(product_fakoiEpafhs_diametros, 0) = :d AND COALESCE(product_fakoiEpafhs_color_id, 0) = :col"
                                " AND COALESCE(product_fakoiEpafhs_kabylothta, 0) = :cu AND COALESCE(product_fakoiEpafhs_kabylothtaText, '') = :cut");
        // The curve is compared both as a number and as text. These binds are added only here
        // because the statement for ophthalmic lenses does not name them.
        b.add(QStringLiteral("cu"), curve);
        b.add(QStringLiteral("cut"), curveText);
    }
    // A lens with a side skips this search, since a catalogue match could not tell one side from
    // the other. Of several matches the lowest id wins. No key row is written for a product found
    // this way, so the next call searches again.
    qint64 id = side.isEmpty() ? ctx.scalar(match + QStringLiteral(" ORDER BY product_id") + ctx.dialect().limit(1), b).toLongLong() : 0;
    if (id > 0)
        return id;

    // The key is taken first: of two workstations typing the same lens at once the second
    // waits on the unique key, is retried (a serialisation failure) and then finds it.
    const qint64 keyRow = ctx.scalar(QStringLiteral("INSERT INTO ProductsOpticalKeys (ProductOpticalKey_company_id, ProductOpticalKey_Key, ProductOpticalKey_product_id)"
                                                    " VALUES (:c, :k, 0) ON CONFLICT (ProductOpticalKey_company_id, ProductOpticalKey_Key) DO NOTHING")
                                         + ctx.dialect().returning(QStringLiteral("ProductOpticalKey_id")),
                                     keyBinds)
                              .toLongLong();
    // No id back means a row with this key was already there. Its product is returned if it can be
    // read; otherwise the call fails and asks the user to try again.
    if (keyRow <= 0) {
        if (const qint64 kept = ctx.scalar(byKey, keyBinds).toLongLong(); kept > 0)
            return kept;
        ctx.fail(QStringLiteral("Ο φακός δεν βρέθηκε ούτε δημιουργήθηκε: δοκιμάστε ξανά."));
    }

    // A new product under the key; its code is the key, unique in the company.
    const QString typeTitle = ctx.scalar(QStringLiteral("SELECT ManufacturerType_Title FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :t"),
                                         {{QStringLiteral("t"), type}})
                                  .toString();
    // The map is keyed by column name because it serves twice: the description looks its values up
    // here, and a loop below turns the entries into insert columns.
    QVariantMap values;
    if (lens)
        values = {{QStringLiteral("product_fakoi_sphere"), sphere}, {QStringLiteral("product_fakoi_cylinder"), cylinder},
                  {QStringLiteral("product_fakoi_moires"), axis},   {QStringLiteral("product_fakoi_diametros"), diameter},
                  {QStringLiteral("product_fakoi_ADD"), add}};
    else
        values = {{QStringLiteral("product_fakoiEpafhs_sphere"), sphere},       {QStringLiteral("product_fakoiEpafhs_cylinder"), cylinder},
                  {QStringLiteral("product_fakoiEpafhs_moires"), axis},         {QStringLiteral("product_fakoiEpafhs_kabylothta"), curve},
                  {QStringLiteral("product_fakoiEpafhs_kabylothtaText"), curveText}, {QStringLiteral("product_fakoiEpafhs_diametros"), diameter},
                  {QStringLiteral("product_fakoiEpafhs_Add"), add}};
    // The callback returns an invalid QVariant for a column not in the map. If no description
    // comes back, the title is made from the other parts.
    const QString described = products::ProductDescriptions::lens(category, [&](const QString &c) { return values.value(c); }).value_or(QString());
    // simplified() removes the extra spaces an empty part leaves: type ABC, description -1.50 and
    // no side give "ABC -1.50".
    const QString title = QStringList{typeTitle, described, side}.join(u' ').simplified().left(500);
    const QString vat = ctx.call(QStringLiteral("SelectParameter"),
                                 {{QStringLiteral("@User_id"), user}, {QStringLiteral("@Parameter_Code"), QStringLiteral("DefaultVatstate_ID")},
                                  {QStringLiteral("@Company_id"), company}})
                            .output(QStringLiteral("@Value1"))
                            .toString()
                            .trimmed();
    // The default arrives as text, and text that is not a number reads as 0. It is used only if
    // that VAT state belongs to this company; otherwise the product gets NULL.
    const qint64 vatId = ctx.scalar(QStringLiteral("SELECT vatstate_id FROM Vatstates WHERE vatstate_id = :v AND Vatstate_Company_ID = :c"),
                                    {{QStringLiteral("v"), vat.toLongLong()}, {QStringLiteral("c"), company}})
                             .toLongLong();
    // The manufacturer is taken from the type, and a type without one leaves the product's column
    // NULL.
    const qint64 manufacturer = ctx.scalar(QStringLiteral("SELECT ManufacturerType_ProductManufacturer_id FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :t"),
                                           {{QStringLiteral("t"), type}})
                                    .toLongLong();
    // Placeholders are named after their columns, so columns and ins must hold the same names; a
    // name added to only one of them breaks the insert.
    QStringList columns{QStringLiteral("product_company_id"),          QStringLiteral("product_user_id"),
                        QStringLiteral("product_code"),                QStringLiteral("product_title"),
                        QStringLiteral("product_typos"),               QStringLiteral("product_productcategory_id"),
                        QStringLiteral("product_manufacturer_id"),     QStringLiteral("product_manufacturerType_id"),
                        QStringLiteral("product_measures_id"),         QStringLiteral("product_vatstate_id"),
                        QStringLiteral("product_priceLianikhs"),       QStringLiteral("product_priceXodrikhs")};
    Binds ins{{QStringLiteral("product_company_id"), company},
              {QStringLiteral("product_user_id"), user},
              {QStringLiteral("product_code"), key.left(200)},
              {QStringLiteral("product_title"), title},
              {QStringLiteral("product_typos"), title},
              {QStringLiteral("product_productcategory_id"), category},
              {QStringLiteral("product_manufacturer_id"), manufacturer > 0 ? QVariant(manufacturer) : QVariant(QMetaType(QMetaType::LongLong))},
              {QStringLiteral("product_manufacturerType_id"), type},
              {QStringLiteral("product_measures_id"), 1},
              {QStringLiteral("product_vatstate_id"), vatId > 0 ? QVariant(vatId) : QVariant(QMetaType(QMetaType::LongLong))},
              {QStringLiteral("product_priceLianikhs"), Money::fromDouble(wanted.retail).round(2).toVariant()},
              {QStringLiteral("product_priceXodrikhs"), Money::fromDouble(wanted.wholesale).round(2).toVariant()}};
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        ins.add(it.key(), it.value());
    }
    // Built from the final column list, after the measurements are added: product_code gives the
    // mark :product_code.
    QStringList marks;
    for (const QString &c : columns)
        marks << QLatin1Char(':') + c;
    id = ctx.scalar(QStringLiteral("INSERT INTO Products (%1) VALUES (%2)").arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                        + ctx.dialect().returning(QStringLiteral("product_id")),
                    ins)
             .toLongLong();
    // Replaces the placeholder 0, so that from now on the key lookup at the top finds this
    // product.
    ctx.exec(QStringLiteral("UPDATE ProductsOpticalKeys SET ProductOpticalKey_product_id = :p WHERE ProductOpticalKey_id = :id"),
             {{QStringLiteral("p"), id}, {QStringLiteral("id"), keyRow}});
    return id;
}

} // namespace kovira::products

// Only gathers parameters; the checks on category and type are left to findOrCreateLens(). The id
// goes back both as the output parameter and as the return value.
KOVIRA_DEFINE_PROCEDURE(Voucher_ProductManipulation, true, [](ProcContext &ctx) {
    products::LensWanted w;
    w.category = int(ctx.integer(QStringLiteral("@Category_id")));
    w.manufacturerType = ctx.integer(QStringLiteral("@ManufacturerType_id"));
    const bool lens = w.category == products::ProductDescriptions::OphthalmicLenses;
    // The sphere is read from @Fakoi_Sphere for ophthalmic lenses and from @FakoiEpafhs_Sphere
    // otherwise. An unsupported category takes the second prefix and is then refused by
    // findOrCreateLens().
    const QString prefix = lens ? QStringLiteral("@Fakoi_") : QStringLiteral("@FakoiEpafhs_");
    auto v = [&](const char *name) { return ctx.real(prefix + QString::fromLatin1(name)); };
    w.sphere = v("Sphere");
    w.cylinder = v("Cylinder");
    w.axis = v("Axis");
    w.add = v("add");
    w.diameter = v("diametros");
    // The curve is read for contact lenses only, as there is no use for it in the ophthalmic key
    // or columns.
    w.curve = lens ? 0.0 : v("Kabylothta");
    w.colour = int(ctx.integer(prefix + QStringLiteral("color_id")));
    w.curveText = lens ? QString() : ctx.text(QStringLiteral("@FakoiEpafhs_KabylothtaText"));
    w.side = ctx.text(QStringLiteral("@Product_RL"));
    w.retail = ctx.real(QStringLiteral("@ProductPriceLianikhs"));
    w.wholesale = ctx.real(QStringLiteral("@ProductPriceXodrikhs"));
    const qint64 id = products::findOrCreateLens(ctx, ctx.integer(QStringLiteral("@User_id")), ctx.integer(QStringLiteral("@Company_id")), w);
    ctx.setOutput(QStringLiteral("@Product_ID"), id);
    return int(id);
});
