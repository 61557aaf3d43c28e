-- The supplier catalogue lines find the product a line stands for by the frame's or the
-- sunglass's model (with colour and size) within the company; without these a file of many
-- lines reads the company's products once per line.
CREATE INDEX IX_Products_FrameModel ON Products (product_company_id, product_skeletoi_modello);
CREATE INDEX IX_Products_SunModel ON Products (product_company_id, product_hliou_modello);
