#pragma once

#include "database/ProcedureDecl.h"

// The lens product a prescription's chooser asks for: @Type names the section and eye
// (the section's number for the right eye, number × 10 + 1 for the left), @Category_id the
// lens kind (1 spectacle, 2 contact lenses), the section's manufacturer-type parameter the
// lens line, and the eye's values (the other eye's are ignored). The product is found or
// created by the same rule as the optical matrix's (products::findOrCreateLens); the lens
// category (@GlCategory_id) prices the lens in the comparison and does not identify it.
// The prescription must be stored. @Product_ID comes back as the product's id, @Caption as
// the chooser's text (manufacturer type "/" product title).
KOVIRA_DECLARE_PROCEDURE(Prescription_ProductManipulation, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Prescription_id, in, Int, CustomerPrescription, 0),
                         (Type, in, Int, None, 0),
                         (Category_id, in, Int, None, 0),
                         (Makran_ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (Mesaia_ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (Plhsion_ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (Polyestiaka_ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (Fakoi_ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (Sun_ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (Fakoi_Add_r, in, Double, None, 0.0),
                         (Fakoi_Add_l, in, Double, None, 0.0),
                         (Fakoi_Sphere_r, in, Double, None, 0.0),
                         (Fakoi_Cylinder_r, in, Double, None, 0.0),
                         (Fakoi_Axis_r, in, Double, None, 0.0),
                         (Fakoi_Diametros_r, in, Double, None, 0.0),
                         (Fakoi_Sphere_l, in, Double, None, 0.0),
                         (Fakoi_Cylinder_l, in, Double, None, 0.0),
                         (Fakoi_Axis_l, in, Double, None, 0.0),
                         (Fakoi_Diametros_l, in, Double, None, 0.0),
                         (FakoiEpafhs_Sphere_r, in, Double, None, 0.0),
                         (FakoiEpafhs_Cylinder_r, in, Double, None, 0.0),
                         (FakoiEpafhs_Axis_r, in, Double, None, 0.0),
                         (FakoiEpafhs_diametros_r, in, Double, None, 0.0),
                         (FakoiEpafhs_Kabylothta_r, in, Double, None, 0.0),
                         (FakoiEpafhs_KabylothtaText_r, in, QString, None, QString()),
                         (FakoiEpafhs_KabylothtaText_l, in, QString, None, QString()),
                         (FakoiEpafhs_Sphere_l, in, Double, None, 0.0),
                         (FakoiEPafhs_Cylinder_l, in, Double, None, 0.0),
                         (FakoiEpafhs_Axis_l, in, Double, None, 0.0),
                         (FakoiEpafhs_diametros_l, in, Double, None, 0.0),
                         (FakoiEpafhs_Kabylothta_l, in, Double, None, 0.0),
                         (FakoiEpafhs_Add_r, in, Double, None, 0.0),
                         (FakoiEpafhs_Add_l, in, Double, None, 0.0),
                         (GlCategory_id, in, Int, GlCategory, 0),
                         (Product_ID, inOut, Int, None, 0),
                         (Caption, out, QString, None))
