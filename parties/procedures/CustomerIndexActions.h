#pragma once

#include "database/ProcedureDecl.h"

#include <QString>

// What the customer and supplier searches do to the parties a user selected. Both act on the
// acting user's company and the shops the user may see only; other ids in the list are left
// alone and not counted.

// Marks the listed parties not active (@ToDo 1) or active (@ToDo 0). The list is
// "(id1,id2,...)" of whole numbers. Returns how many parties were changed.
KOVIRA_DECLARE_PROCEDURE(SetCustomerNotActive, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, QString, None),
                         (ToDo, in, Int, None, 0))
// Queues one address label (quantity 1) per listed party (an XML id list) in the label
// queue of the acting user's shop. Returns how many rows were queued.
KOVIRA_DECLARE_PROCEDURE(CustomersLabelsInsert, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, QString, None))

namespace kovira::parties {
// "(12,15)" or "12,15" as a checked comma list; empty when it is not whole numbers only.
QString idsOfParenthesisedList(const QString &list);
} // namespace kovira::parties
