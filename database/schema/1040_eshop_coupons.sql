-- The web shop's coupons and their texts per language. A code is unique: two users storing
-- the same code at once get one coupon and a refusal, never two coupons of one code. An
-- empty code is kept as null, so coupons not yet given a code do not collide.
CREATE TABLE IF NOT EXISTS ECOM_Coupons (
    couponID {{ID}},
    coupon_custID INTEGER NOT NULL DEFAULT 0,
    coupon_ctID INTEGER NOT NULL DEFAULT 0,
    coupon_mnfID INTEGER NOT NULL DEFAULT 0,
    coupon_tpID INTEGER NOT NULL DEFAULT 0,
    coupon_prID INTEGER NOT NULL DEFAULT 0,
    coupon_prPieces NUMERIC(19,4) NOT NULL DEFAULT 0,
    couponMinimumAmount {{MONEY}} NOT NULL DEFAULT 0,
    couponQuantity INTEGER NOT NULL DEFAULT 0,
    couponRemainQuantity INTEGER NOT NULL DEFAULT 0,
    couponCode VARCHAR(200),
    couponSecurityCode VARCHAR(200) NOT NULL DEFAULT '',
    couponRequiredSecurityCode {{BOOL}} NOT NULL DEFAULT 0,
    couponStartDate {{DATE}} NOT NULL,
    couponEndDate {{DATE}} NOT NULL,
    couponDiscount NUMERIC(19,4) NOT NULL DEFAULT 0,
    couponDiscountValue {{MONEY}} NOT NULL DEFAULT 0,
    couponDiscountExtraValue {{MONEY}} NOT NULL DEFAULT 0,
    couponVoucherID INTEGER NOT NULL DEFAULT 0,
    couponPerProduct {{BOOL}} NOT NULL DEFAULT 0,
    couponPerProductQuantity INTEGER NOT NULL DEFAULT 0,
    CHECK (couponEndDate >= couponStartDate),
    CHECK (couponDiscount >= 0 AND couponDiscount <= 100)
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_ECOM_Coupons_Code ON ECOM_Coupons (couponCode);

CREATE TABLE IF NOT EXISTS ECOM_CouponsCaptions (
    CouponcpID {{ID}},
    couponcp_couponID INTEGER NOT NULL REFERENCES ECOM_Coupons (couponID) ON DELETE CASCADE,
    couponcp_lngID INTEGER NOT NULL,
    couponcpDiscountDescription VARCHAR(1000),
    couponcpDiscountExtraDescription VARCHAR(1000)
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_ECOM_CouponsCaptions ON ECOM_CouponsCaptions (couponcp_couponID, couponcp_lngID);
