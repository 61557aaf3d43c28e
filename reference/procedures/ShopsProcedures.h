/*
 * Declares the parameters of the three deletions of shops, groups and storages: the acting user
 * first, then the row's key. The group key is marked None, unlike the others.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(DeleteShop, Company,
                         (User_id, required, Int, ActingUser),
                         (Shop_id, required, Int, Shop))
KOVIRA_DECLARE_PROCEDURE(DeleteShopGroup, Company,
                         (User_id, required, Int, ActingUser),
                         (ShopGroup_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(DeleteShopStorage, Company,
                         (User_id, required, Int, ActingUser),
                         (ShopStorage_id, required, Int, Storage))
