/*
 * Declares the signatures of two database procedures through KOVIRA_DECLARE_PROCEDURE and the
 * function that builds the fixed head of the first one's query. Each parameter entry gives a name,
 * a direction, a type, a tag such as ActingUser or Storage, and in most cases a default. Both
 * procedures require the acting user. The second also requires the printed reference as text and
 * hands its answer back through an inOut id that starts at -1.
 */
#pragma once

// The document browser's query and the look-up of a printed document reference.
#include "database/ProcedureDecl.h"

// User_id is the one required entry; a caller sets just the filters it needs. The four QDateTime
// entries have no fifth element, so a date has no default here, while the other optional entries
// fall back to 0, to an empty string or, for CustomerType alone, to 1.
KOVIRA_DECLARE_PROCEDURE(Vouchers_View, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomerType, in, Int, None, 1),
                         (Start_Customer_code, in, QString, None, QString()),
                         (VoucherCode_id, in, QString, VoucherCode, QString()),
                         (VoucherCodes_String, in, QString, VoucherCodeList, QString()),
                         (Voucher_syndeomeno, in, QString, None, QString()),
                         (Voucher_number, in, QString, None, QString()),
                         (Date1, in, QDateTime, None),
                         (Date2, in, QDateTime, None),
                         (DateOfDelivery1, in, QDateTime, None),
                         (DateOfDelivery2, in, QDateTime, None),
                         (WhyMove_ID, in, QString, None, QString()),
                         (PaymentWay_ID, in, QString, None, QString()),
                         (Product_ID, in, QString, Product, QString()),
                         (ShopStorage_ID, in, QString, Storage, QString()),
                         (barcode, in, QString, None, QString()),
                         (VoucherStatus, in, QString, None, QString()),
                         (VoucherState_ID, in, QString, None, QString()),
                         (Security_User_ID, in, QString, User, QString()),
                         (Salesman_ID, in, QString, Salesman, QString()),
                         (Insurance_ID, in, QString, None, QString()),
                         (InsurancePolicy_ID, in, QString, None, QString()),
                         (MembershipNo, in, QString, None, QString()),
                         (PoNumber, in, QString, None, QString()),
                         (GRN, in, QString, None, QString()),
                         (CustomerGroup_id, in, QString, CustomerGroup, QString()),
                         (Type, in, Int, None, 0),
                         (Stateless, in, Int, None, 0),
                         (Voucher_Order4Main, in, QString, None, QString()),
                         (ShipmentNumber, in, QString, None, QString()),
                         (Page_Offset, in, Int, None, 0),
                         (Page_Size, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(TransalateParastatiko_to_StaticID, Company,
                         (User_ID, required, Int, ActingUser),
                         (Parastatiko, required, QString, None),
                         (Voucher_StaticID, inOut, Int, None, -1))

class QString;
namespace kovira {
// Named only as a reference parameter below, so this forward declaration is enough; code that
// creates a Dialect or calls its members needs the full definition.
class Dialect;
}

namespace kovira::docs::browser {
// "SELECT <the browser's columns> FROM Vouchers v <its joins>", the statement Vouchers_View
// completes with its conditions (benchmarks compare against it).
QString viewSelect(const Dialect &d);
} // namespace kovira::docs::browser
