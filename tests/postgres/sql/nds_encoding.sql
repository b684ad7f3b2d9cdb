--
-- The words in databases of other encodings: converted, or refused.
--
\set regress_db :DBNAME
CREATE DATABASE nds_win1251 TEMPLATE template0 ENCODING 'WIN1251' LOCALE 'C';
CREATE DATABASE nds_latin1 TEMPLATE template0 ENCODING 'LATIN1' LOCALE 'C';

\c nds_win1251
CREATE EXTENSION nds;
-- One byte a letter in WIN1251, the no-break spaces of the contract style too.
SELECT w, length(w), octet_length(w)
FROM (VALUES (nds_words(1180.00)), (nds_words(1180.00, 'contract'))) AS t(w);
SELECT (nds_calculate(-5.25, style => 'capital')).*;
SELECT nds_words('NaN');

\c nds_latin1
CREATE EXTENSION nds;
-- No Cyrillic in LATIN1: the server's conversion error, never mojibake.
SELECT nds_words(1180.00);
SELECT nds_vat(1180.00);

\c :regress_db
DROP DATABASE nds_win1251;
DROP DATABASE nds_latin1;
