#pragma once

#include "database/ProcedureDecl.h"

// The e-shop details of many products on one site at once. @Product_Ids is the bare comma
// list of any length (a selection is never cut); every id must be a product of the acting
// user's company, or the call fails and writes nothing. A price-column setting must be one of
// the columns the lists offer (magePriceFields), checked here: the connector reads the column
// by that name. Sets, tax classes and availabilities must be the site's. A bad value is
// refused with MageBadValue, nothing written.

// Gives each listed product its details row for the site with these values; a product that
// has its row already keeps it as it is. Returns the rows added.
KOVIRA_DECLARE_PROCEDURE(Mage_Init_MultipleProductsDetails, Company,
                         (User_ID, required, Int, ActingUser),
                         (Site_ID, required, Int, None),
                         (Product_Ids, required, QString, None),
                         (AttributeSet_Entity_id, in, Int, None, QVariant()),
                         (Taxclass_entity_id, in, Int, None, QVariant()),
                         (Categories_entities_ids, in, QString, None, QString()),
                         (Status_id, in, Int, None, QVariant()),
                         (Stocksenario_id, in, Int, None, QVariant()),
                         (Availability_option_id, in, Int, None, QVariant()),
                         (Price_field, in, QString, None, QString()),
                         (Special_price_field, in, QString, None, QString()),
                         (Store_price_field, in, QString, None, QString()),
                         (Msrp_price_field, in, QString, None, QString()),
                         (News_from, in, QDateTime, None, QVariant()),
                         (News_to, in, QDateTime, None, QVariant()),
                         (Special_from, in, QDateTime, None, QVariant()),
                         (Special_to, in, QDateTime, None, QVariant()))
// Changes, on the listed products' rows for the site, only the values that are not null; a
// date whose clear flag is 1 is emptied. Returns the rows changed.
KOVIRA_DECLARE_PROCEDURE(Mage_Update_MultipleProductsDetails, Company,
                         (User_ID, required, Int, ActingUser),
                         (Product_Ids, required, QString, None),
                         (Site_id, required, Int, None),
                         (Visible, in, Int, None, QVariant()),
                         (Sync, in, Int, None, QVariant()),
                         (Taxclass_entity_id, in, Int, None, QVariant()),
                         (Categories_entities_ids, in, QString, None, QString()),
                         (Status_id, in, Int, None, QVariant()),
                         (Stocksenario_id, in, Int, None, QVariant()),
                         (Availability_option_id, in, Int, None, QVariant()),
                         (Price_field, in, QString, None, QString()),
                         (Special_price_field, in, QString, None, QString()),
                         (Store_price_field, in, QString, None, QString()),
                         (Msrp_price_field, in, QString, None, QString()),
                         (News_from, in, QDateTime, None, QVariant()),
                         (News_to, in, QDateTime, None, QVariant()),
                         (Special_from, in, QDateTime, None, QVariant()),
                         (Special_to, in, QDateTime, None, QVariant()),
                         (News_from_clear, in, Int, None, 0),
                         (News_to_clear, in, Int, None, 0),
                         (Special_from_clear, in, Int, None, 0),
                         (Special_to_clear, in, Int, None, 0))
