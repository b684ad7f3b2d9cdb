--
-- The extension in databases of four encodings: the words in each encoding's
-- own bytes (plain spaces for the no-break ones where it has none), refused
-- where it has no Cyrillic; every error under its documented SQLSTATE, in
-- English where the calculator's Russian has no form. LATIN1 cannot even
-- hold the Russian names of the cases that the other three are given.
--
\set regress_db :DBNAME
\getenv abs_srcdir PG_ABS_SRCDIR
\set calls :abs_srcdir '/sql/encoding_calls.psql'
\set cyrillic_calls :abs_srcdir '/sql/encoding_words.psql'
CREATE DATABASE nds_utf8 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C';
CREATE DATABASE nds_win1251 TEMPLATE template0 ENCODING 'WIN1251' LC_COLLATE 'C' LC_CTYPE 'C';
CREATE DATABASE nds_latin1 TEMPLATE template0 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C';
CREATE DATABASE nds_euc_jp TEMPLATE template0 ENCODING 'EUC_JP' LC_COLLATE 'C' LC_CTYPE 'C';

\c nds_utf8
\i :calls
\i :cyrillic_calls
\c nds_win1251
\i :calls
\i :cyrillic_calls
\c nds_latin1
\i :calls
\c nds_euc_jp
\i :calls
\i :cyrillic_calls

\c :regress_db
DROP DATABASE nds_utf8;
DROP DATABASE nds_win1251;
DROP DATABASE nds_latin1;
DROP DATABASE nds_euc_jp;
