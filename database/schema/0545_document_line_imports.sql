-- The product label queue: one row per label to print. The barcode dialog of a document
-- queues one label per scan under its own window (shop, user and scratch key), so two users
-- of a shop never print or empty each other's labels; other screens queue by shop only.
CREATE TABLE IF NOT EXISTS Labels (
    Label_id {{ID}},
    Label_Product_id INTEGER NOT NULL,
    Label_Shop_id INTEGER,
    Label_Quantity INTEGER NOT NULL DEFAULT 1,
    Label_User_id INTEGER,
    Label_Scratch_Key VARCHAR(100)
);
CREATE INDEX IF NOT EXISTS IX_Labels_Owner ON Labels (Label_Shop_id, Label_User_id, Label_Scratch_Key);

-- Products staged for a move into a document, per user, with the quantity, price and
-- discount the lines take.
CREATE TABLE IF NOT EXISTS ImportProductsToVouchers (
    ImportProductToVoucher_id {{ID}},
    ImportProductToVoucher_user_id INTEGER NOT NULL,
    ImportProductToVoucher_product_id INTEGER NOT NULL,
    ImportProductToVoucher_quantity {{QTY}} NOT NULL DEFAULT 0,
    ImportProductToVoucher_Price {{MONEY}} NOT NULL DEFAULT 0,
    ImportProductToVoucher_Discount {{MONEY}} NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_ImportProductsToVouchers_User ON ImportProductsToVouchers (ImportProductToVoucher_user_id, ImportProductToVoucher_id);

-- The rows of the optical product matrix, per user, until the user opens it again.
CREATE TABLE IF NOT EXISTS VouchersProducts (
    VoucherProduct_id {{ID}},
    VoucherProduct_user_id INTEGER NOT NULL,
    VoucherProduct_voucher_id INTEGER,
    VoucherProduct_EnvelopeNumber VARCHAR(50),
    VoucherProduct_category_id INTEGER,
    VoucherProduct_manufacturertype_id INTEGER,
    VoucherProduct_manufacturertype_title VARCHAR(200),
    VoucherProduct_sphere {{QTY}} NOT NULL DEFAULT 0,
    VoucherProduct_cylinder {{QTY}} NOT NULL DEFAULT 0,
    VoucherProduct_axis {{QTY}} NOT NULL DEFAULT 0,
    VoucherProduct_add {{QTY}} NOT NULL DEFAULT 0,
    VoucherProduct_color_id INTEGER NOT NULL DEFAULT 0,
    VoucherProduct_color_title VARCHAR(200),
    VoucherProduct_kabylothta {{QTY}} NOT NULL DEFAULT 0,
    VoucherProduct_KabylothtaText VARCHAR(100),
    VoucherProduct_RL VARCHAR(10),
    VoucherProduct_diammetros {{QTY}} NOT NULL DEFAULT 0,
    VoucherProduct_Quantity INTEGER NOT NULL DEFAULT 0,
    VoucherProduct_productpriceLianikhs {{MONEY}} NOT NULL DEFAULT 0,
    VoucherProduct_productpriceXodrikhs {{MONEY}} NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_VouchersProducts_User ON VouchersProducts (VoucherProduct_user_id, VoucherProduct_id);

-- A lens the matrix created, by the key of its characteristics: the unique key makes two
-- workstations typing the same lens at once get one product.
CREATE TABLE IF NOT EXISTS ProductsOpticalKeys (
    ProductOpticalKey_id {{ID}},
    ProductOpticalKey_company_id INTEGER NOT NULL,
    ProductOpticalKey_Key VARCHAR(300) NOT NULL,
    ProductOpticalKey_product_id INTEGER NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_ProductsOpticalKeys ON ProductsOpticalKeys (ProductOpticalKey_company_id, ProductOpticalKey_Key);
