-- nds 1.0 to 1.1: the functions are handed to the extension's owner, who
-- can then move them (ALTER EXTENSION nds SET SCHEMA). Installed as a trusted
-- extension by a database owner, 1.0's belong to the superuser who ran its
-- script. 1.1's C functions answer NULL for NULL arguments themselves, so
-- that an owner who drops STRICT reaches no NULL in them.
\echo Use "ALTER EXTENSION nds UPDATE TO '1.1'" to load this file. \quit

ALTER FUNCTION nds_words(numeric, text) OWNER TO @extowner@;
ALTER FUNCTION nds_vat(numeric, integer, text, text) OWNER TO @extowner@;
ALTER FUNCTION nds_calculate(numeric, integer, text, text, text) OWNER TO @extowner@;
