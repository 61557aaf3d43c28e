-- The customers' web-shop and B2B passwords were kept in clear for the shop's copy. From
-- here on only the salted slow hash is kept (the shop verifies against it): the program's
-- step of this script hashes every value still in clear, in place.
SELECT 1;
