-- The comparison's lookup groups a type's price rows by category and diameter range and takes
-- the lowest sphere step at or above the eye's: this index holds all it reads, in its order.
CREATE INDEX IF NOT EXISTS IX_GlsPrices_Steps ON GlsPrices (GlPrice_manufacturerType_id, GlPrice_GlCategory_id, GlPrice_DiametrosFrom, GlPrice_DiametrosTo, GlPrice_Sph);
