#pragma once

#include "database/ProcedureDecl.h"

// Replication between Magento sites: the master site (Site_sync_type "MASTER") and its
// slaves ("SLAVE"), letter case ignored. Each slave attribute and attribute set names its
// master counterpart on its own row; the products' details are copied from the master to
// each slave through those mappings. The rules are in docs/eshop.md.

// A master attribute taken into or out of replication. Clearing is refused with
// MageMappedRefused while any slave attribute is mapped to it.
KOVIRA_DECLARE_PROCEDURE(Mage_StoreAttributeSync, Shared,
                         (User_id, required, Int, ActingUser),
                         (Entity_id, required, Int, None),
                         (attribute_sync, required, Int, None))
// A slave attribute mapped by hand: @Master_Entity_id a replicated attribute of the master
// (MageBadValue otherwise), null or 0 for none (stored as 0).
KOVIRA_DECLARE_PROCEDURE(Mage_StoreSlaveAttributeMap, Shared,
                         (User_id, required, Int, ActingUser),
                         (Site_id, required, Int, None),
                         (Entity_id, required, Int, None),
                         (Master_Entity_id, in, Int, None, QVariant()))
// A slave attribute set mapped by hand: @Master_Entity_id a set of the master, null for none.
KOVIRA_DECLARE_PROCEDURE(Mage_StoreSlaveAttributeSetMap, Shared,
                         (User_id, required, Int, ActingUser),
                         (Site_id, required, Int, None),
                         (Entity_id, required, Int, None),
                         (Master_Entity_id, in, Int, None, QVariant()))
// "Auto Sync": the slave's attributes mapped by code among the master's replicated ones (the
// sets by title), letter case ignored but not accents; a slave row without a match keeps its
// mapping. One transaction: two master rows of one code (title) refuse the whole batch.
// Returns the slave rows whose mapping changed.
KOVIRA_DECLARE_PROCEDURE(Mage_AutoMapAttributes, Shared,
                         (User_id, required, Int, ActingUser),
                         (Slave_Site_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Mage_AutoMapAttributeSets, Shared,
                         (User_id, required, Int, ActingUser),
                         (Slave_Site_id, required, Int, None))
// The master's details of the company's products copied to one slave, the attribute set
// translated through the slave's set mapping (a product whose set has no mapping is passed
// over and counted in @Skipped); the slave's own categories, tax class, availability and
// Magento id stay. Then one action queued for the connector. Refused with MageQueueWaiting
// while the queue holds an action of that slave. Returns the rows copied.
KOVIRA_DECLARE_PROCEDURE(Mage_Sync_ProductsToSlaves, Company,
                         (User_id, required, Int, ActingUser),
                         (Slave_Site_id, required, Int, None),
                         (Skipped, out, Int, None, 0),
                         (Queued, out, Int, None, 0))

namespace kovira::eshop {
inline constexpr int MageMappedRefused = -5; // a slave still maps an attribute to it
} // namespace kovira::eshop
