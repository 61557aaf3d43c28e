#pragma once

#include "database/ProcedureDecl.h"

// The catalogue product of a lens typed by its characteristics: the company's product of
// that category and manufacturer type with those optical values (the lens values for
// category 1, the contact-lens values for category 2) and eye side, created once when none
// exists. @Product_ID comes back as its id (also the return value); its input is ignored.
// @Line and @Type are accepted for the callers and not read.
KOVIRA_DECLARE_PROCEDURE(Voucher_ProductManipulation, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (Category_id, in, Int, Category, 0),
                         (Fakoi_Sphere, in, Double, None, 0.0),
                         (Fakoi_Cylinder, in, Double, None, 0.0),
                         (Fakoi_Axis, in, Double, None, 0.0),
                         (Fakoi_add, in, Double, None, 0.0),
                         (Fakoi_color_id, in, Int, None, 0),
                         (Fakoi_diametros, in, Double, None, 0.0),
                         (FakoiEpafhs_Sphere, in, Double, None, 0.0),
                         (FakoiEpafhs_Cylinder, in, Double, None, 0.0),
                         (FakoiEpafhs_Axis, in, Double, None, 0.0),
                         (FakoiEpafhs_add, in, Double, None, 0.0),
                         (FakoiEpafhs_color_id, in, Int, None, 0),
                         (FakoiEpafhs_diametros, in, Double, None, 0.0),
                         (FakoiEpafhs_Kabylothta, in, Double, None, 0.0),
                         (FakoiEpafhs_KabylothtaText, in, QString, None, QString()),
                         (Product_RL, in, QString, None, QString()),
                         (Quantity, in, Int, None, 0),
                         (ProductPriceLianikhs, in, Double, None, 0.0),
                         (ProductPriceXodrikhs, in, Double, None, 0.0),
                         (Line, in, QString, None, QString()),
                         (Type, in, Int, None, 1),
                         (Product_ID, inOut, Int, None, 0))

namespace kovira::products {

// The key a typed lens is kept under: category, manufacturer type, the category's values
// (two decimals; the axis whole) and the eye side, joined by "|".
QString opticalKey(int category, qint64 manufacturerType, const QList<double> &values, int colour, const QString &curveText, const QString &side);

// A lens as its callers type it: category 1 (spectacle) or 2 (contact lens), the
// manufacturer type and that category's values; the side "R", "L" or empty.
struct LensWanted {
    int category = 0;
    qint64 manufacturerType = 0;
    double sphere = 0, cylinder = 0, axis = 0, add = 0, diameter = 0, curve = 0;
    int colour = 0;
    QString curveText, side;
    double retail = 0, wholesale = 0; // of a product created for it
};

// The one rule for which product is a typed lens: the product kept under its key, else
// (without a side) an active catalogue product with those values, else a new product kept
// under the key. Runs inside the caller's transaction; returns the product's id.
qint64 findOrCreateLens(ProcContext &ctx, qint64 user, qint64 company, const LensWanted &lens);

} // namespace kovira::products
