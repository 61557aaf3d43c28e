#pragma once

// The in-store order board: the open customer orders of one shop by stage (0 new,
// 1 ordered from the supplier, 2 ready for delivery), the stage moves, and the SMS to the
// customers of chosen orders.
#include "database/ProcedureDecl.h"

// The orders (@Type 0, one row per order, by date and time) or their lines (@Type 1, by
// order) of the user's sales order codes: customers only, no edit copies, not closed
// (status 3), of the session company, of the shop's storages (no shop: every shop the user
// may see), dated within @Date1..@Date2, of one stage (empty: all, each row carries its
// `voucher_order4main`). A product or category keeps the orders with such a line; lines are
// never narrowed by the product, so a listed order shows all of them.
KOVIRA_DECLARE_PROCEDURE(Vouchers_CustomerOrdersView4Main, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Date1, in, QDateTime, None),
                         (Date2, in, QDateTime, None),
                         (Shop_ID, in, Int, Shop, 0),
                         (Customer_ID, in, Int, Customer, 0),
                         (Product_ID, in, Int, Product, 0),
                         (Product_Category_ID, in, Int, Category, 0),
                         (voucher_order4main, in, QString, None, QString()),
                         (Type, in, Int, None, 0))

// Moves the listed documents one stage up (@Type 0, below 2 only) or down (@Type 1, above 0
// only), all in one transaction; any other @Type moves nothing. Returns how many moved.
KOVIRA_DECLARE_PROCEDURE(UpdateVoucher_order4main, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_ids, required, QString, VoucherList),
                         (Type, required, Int, None))

// The SMS of the board: each listed order whose SMS flag is not yet set gets its extra-data
// row (VoucherMore) with the flag set, and the customers of those orders are queued for the
// user (Sms2SendInsert), in one transaction: a failure flags nothing. Returns how many
// orders were flagged (0: all were flagged already); @Queued the customers queued.
KOVIRA_DECLARE_PROCEDURE(VoucherMore_SMSCheck, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Voucher_ids, required, QString, VoucherList),
                         (Queued, out, Int, None))

class QString;
namespace kovira {
class Dialect;
}

namespace kovira::docs::board {
// The bare statements one refresh answers with (benchmarks compare the procedure with
// them): the orders and the lines of the company's open orders of the codes `:codes` in
// the storages of shop `:shop`.
QString bareOrdersSql(const Dialect &d);
QString bareLinesSql(const Dialect &d);
} // namespace kovira::docs::board
