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
// Queues an address label row per listed party (an XML id list; a value after "###" is the
// number of labels, made whole, else 1; a party listed twice gets two rows) in the label
// queue of the acting user's shop. Returns how many rows were queued.
KOVIRA_DECLARE_PROCEDURE(CustomersLabelsInsert, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_id, required, QString, None))

// The address-label queue of the acting user's shop, with each party's columns, in the
// order the rows were queued.
KOVIRA_DECLARE_PROCEDURE(CustomersLabels_Queue, Company,
                         (User_id, required, Int, ActingUser))
// A queue row's number of labels (0 to 10000; -1 refused), or the row deleted; a row of
// another shop is left alone (0).
KOVIRA_DECLARE_PROCEDURE(Update_CustomersLabels, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerLabel_id, required, Int, None),
                         (Quantity, in, Int, None, 1))
KOVIRA_DECLARE_PROCEDURE(Delete_CustomersLabels, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerLabel_id, required, Int, None))
// The labels to print: @Offset empty rows, then each queue row of the user's shop as many
// times as its quantity, with the party's code, names and address.
KOVIRA_DECLARE_PROCEDURE(CustomersLabels2Print, Company,
                         (User_id, required, Int, ActingUser),
                         (Offset, in, Int, None, 0))

namespace kovira::parties {
// "(12,15)" or "12,15" as a checked comma list; empty when it is not whole numbers only.
QString idsOfParenthesisedList(const QString &list);
} // namespace kovira::parties
