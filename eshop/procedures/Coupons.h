#pragma once

#include "database/ProcedureDecl.h"

#include <QStringList>

// The web shop's coupons, on the e-shop connection. Every read names its columns; every
// write goes through a procedure that checks the row before it is written.

namespace kovira::eshop {
// The columns of ECOM_Coupons in the order of the list.
const QStringList &couponColumns();
} // namespace kovira::eshop

// The coupons of one range: 0 the last ten, 1 active today, 2 not active today, any other
// value all; newest first. Active compares dates: a coupon is active from the first day of
// its validity to the end of its last day.
KOVIRA_DECLARE_PROCEDURE(Ecom_CouponsList, Shared,
                         (Range, in, Int, None, 1))
// How many coupons hold @CouponCode (0: the code is free).
KOVIRA_DECLARE_PROCEDURE(Ecom_CouponCodeCount, Shared,
                         (CouponCode, required, QString, None))
// One coupon stored: @couponID 0 adds it. An empty value takes its default (0, empty text,
// today for the dates); an empty code is kept empty. Returns the coupon's id, or refuses
// with nothing written: -1 the end precedes the start, -2 a discount outside 0 to 100 %,
// -3 the code is another coupon's, -4 no such coupon.
KOVIRA_DECLARE_PROCEDURE(Ecom_StoreCoupon, Shared,
                         (couponID, in, Int, None, 0),
                         (coupon_custID, in, Int, None, QVariant()),
                         (coupon_ctID, in, Int, None, QVariant()),
                         (coupon_mnfID, in, Int, None, QVariant()),
                         (coupon_tpID, in, Int, None, QVariant()),
                         (coupon_prID, in, Int, None, QVariant()),
                         (coupon_prPieces, in, Double, None, QVariant()),
                         (couponMinimumAmount, in, Double, None, QVariant()),
                         (couponQuantity, in, Int, None, QVariant()),
                         (couponRemainQuantity, in, Int, None, QVariant()),
                         (couponCode, in, QString, None, QVariant()),
                         (couponSecurityCode, in, QString, None, QVariant()),
                         (couponRequiredSecurityCode, in, Int, None, QVariant()),
                         (couponStartDate, in, QDate, None, QVariant()),
                         (couponEndDate, in, QDate, None, QVariant()),
                         (couponDiscount, in, Double, None, QVariant()),
                         (couponDiscountValue, in, Double, None, QVariant()),
                         (couponDiscountExtraValue, in, Double, None, QVariant()),
                         (couponVoucherID, in, Int, None, QVariant()),
                         (couponPerProduct, in, Int, None, QVariant()),
                         (couponPerProductQuantity, in, Int, None, QVariant()))
// A coupon and its texts deleted; 1 when deleted, 0 when there was no such coupon.
KOVIRA_DECLARE_PROCEDURE(sp_KOVIRA_DeleteCoupons, Shared,
                         (CouponID, required, Int, None))
// A copy of the model coupon under @NewCouponCode (trimmed), its texts copied too. Returns 1
// when made; 0 with nothing written when the model is missing, the code is empty, holds a
// space or a control character, or is already a coupon's.
KOVIRA_DECLARE_PROCEDURE(sp_KOVIRA_InsertCouponsFromSelected, Shared,
                         (CouponID, required, Int, None),
                         (NewCouponCode, required, QString, None))
// The titles the coupons' limit columns show: rows of (Kind, ID, Code), Kind one of
// "cust", "ct", "mnf", "tp", "pr".
KOVIRA_DECLARE_PROCEDURE(Ecom_CouponLookups, Shared)
