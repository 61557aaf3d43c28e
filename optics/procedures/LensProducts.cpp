/*
 * Turns the eye values entered on one section of a prescription into a catalogue product. The type
 * code selects a section and an eye, which decide the category and the parameters to read. Those
 * values fill one LensWanted, which findOrCreateLens resolves to a product id. The id goes out
 * with a caption built from the stored product, so the lookup has to come before the caption
 * query.
 */
#include "optics/procedures/LensProducts.h"

#include "database/Procedure.h"
#include "optics/model/LensChoice.h"
#include "products/procedures/OpticalProducts.h"

#include <QSqlQuery>

using namespace kovira;

KOVIRA_DEFINE_PROCEDURE(Prescription_ProductManipulation, true, [](ProcContext &ctx) {
    // The target is dereferenced right after this check, so an unknown type has to end the
    // procedure here.
    const std::optional<optics::LensTarget> target = optics::lensTargetOfType(int(ctx.integer(QStringLiteral("@Type"))));
    if (!target)
        ctx.fail(QStringLiteral("Άγνωστο τμήμα συνταγής (%1).").arg(ctx.integer(QStringLiteral("@Type"))));
    const optics::LensSection &section = *target->section;
    // The section's category, not the caller's, drives the branch below; a mismatch is refused
    // before any product is looked up or created.
    if (ctx.integer(QStringLiteral("@Category_id")) != section.category)
        ctx.fail(QStringLiteral("Η κατηγορία του φακού δεν ταιριάζει με το τμήμα της συνταγής."));
    // The lens hangs on a stored prescription (the layer has checked it is the company's).
    if (ctx.integer(QStringLiteral("@Prescription_id")) <= 0)
        ctx.fail(QStringLiteral("Η συνταγή δεν έχει αποθηκευτεί."));

    const bool right = target->eye == optics::LensEye::Right;
    const QString e = right ? QStringLiteral("_r") : QStringLiteral("_l");
    products::LensWanted w;
    w.category = section.category;
    w.manufacturerType = ctx.integer(section.typeParameter);
    // Curve and curve text are filled only in the other branch; here they keep the defaults of
    // LensWanted.
    if (section.category == 1) {
        w.sphere = ctx.real(QStringLiteral("@Fakoi_Sphere") + e);
        w.cylinder = ctx.real(QStringLiteral("@Fakoi_Cylinder") + e);
        w.axis = ctx.real(QStringLiteral("@Fakoi_Axis") + e);
        w.diameter = ctx.real(QStringLiteral("@Fakoi_Diametros") + e);
        w.add = ctx.real(QStringLiteral("@Fakoi_Add") + e);
    } else {
        w.sphere = ctx.real(QStringLiteral("@FakoiEpafhs_Sphere") + e);
        // The left parameter is spelled with a capital P, so appending the suffix would not
        // produce its name.
        w.cylinder = ctx.real(right ? QStringLiteral("@FakoiEpafhs_Cylinder_r") : QStringLiteral("@FakoiEPafhs_Cylinder_l"));
        w.axis = ctx.real(QStringLiteral("@FakoiEpafhs_Axis") + e);
        w.diameter = ctx.real(QStringLiteral("@FakoiEpafhs_diametros") + e);
        w.curve = ctx.real(QStringLiteral("@FakoiEpafhs_Kabylothta") + e);
        w.add = ctx.real(QStringLiteral("@FakoiEpafhs_Add") + e);
        // Keeps the first 50 characters; a text of 60 loses its last 10.
        w.curveText = ctx.text(QStringLiteral("@FakoiEpafhs_KabylothtaText") + e).left(50);
    }
    // No side: a prescription's lens is the catalogue's lens of those values, the same
    // product for either eye.
    const qint64 id = products::findOrCreateLens(ctx, ctx.integer(QStringLiteral("@User_id")), ctx.integer(QStringLiteral("@Company_id")), w);
    ctx.setOutput(QStringLiteral("@Product_ID"), id);
    // The left join keeps the product's row even when no manufacturer type matches, so the caption
    // then gets an empty type title.
    QSqlQuery &q = ctx.exec(QStringLiteral("SELECT t.ManufacturerType_Title, p.product_title FROM Products p LEFT JOIN ProductsManufacturersTypes t"
                                           " ON t.ManufacturerType_id = p.product_manufacturerType_id WHERE p.product_id = :p"),
                            {{QStringLiteral("p"), id}});
    if (q.next())
        ctx.setOutput(QStringLiteral("@Caption"), optics::lensCaption(q.value(0).toString(), q.value(1).toString()));
    q.finish();
    return int(id);
});
