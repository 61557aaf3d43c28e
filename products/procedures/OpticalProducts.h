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

} // namespace kovira::products
