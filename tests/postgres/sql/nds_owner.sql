--
-- A database owner who is no superuser installs the trusted extension,
-- moves it to another schema and back, and cannot reach the C functions
-- with a NULL by dropping their STRICT.
--
\set regress_db :DBNAME
\set regress_user :USER
CREATE ROLE regress_nds_owner LOGIN;
CREATE DATABASE nds_owned OWNER regress_nds_owner TEMPLATE template0;

\c nds_owned regress_nds_owner
SELECT rolsuper FROM pg_roles WHERE rolname = current_user;
CREATE SCHEMA accounts;
CREATE EXTENSION nds;
ALTER EXTENSION nds SET SCHEMA accounts;
SELECT p.oid::regprocedure AS function, pg_get_userbyid(p.proowner) AS owner
FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.classid = 'pg_proc'::regclass
JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'nds'
ORDER BY p.proname;
SELECT accounts.nds_words(1180.00), accounts.nds_vat(1180.00);
SELECT nds_words(1180.00);
ALTER EXTENSION nds SET SCHEMA public;
SELECT nds_words(1180.00, 'capital');

-- The owner may declare the functions CALLED ON NULL INPUT: a NULL in any
-- argument still gives NULL.
ALTER FUNCTION nds_words(numeric, text, text, text, text) CALLED ON NULL INPUT;
ALTER FUNCTION nds_vat(numeric, integer, text, text) CALLED ON NULL INPUT;
ALTER FUNCTION nds_calculate(numeric, integer, text, text, text, text, text, text) CALLED ON NULL INPUT;
SELECT nds_words(NULL) IS NULL AS words_amount, nds_words(1, NULL) IS NULL AS words_style,
       nds_words(1, currency => NULL) IS NULL AS words_currency,
       nds_words(1, grammatical_case => NULL) IS NULL AS words_case,
       nds_words(1, fraction => NULL) IS NULL AS words_fraction,
       nds_vat(NULL) IS NULL AS vat_amount, nds_vat(1, NULL) IS NULL AS vat_rate,
       nds_vat(1, 18, NULL) IS NULL AS vat_direction,
       nds_vat(1, 18, 'gross', NULL) IS NULL AS vat_rounding,
       nds_calculate(1, style => NULL) IS NULL AS calculate_style,
       nds_calculate(1, currency => NULL) IS NULL AS calculate_currency,
       nds_calculate(1, grammatical_case => NULL) IS NULL AS calculate_case,
       nds_calculate(1, fraction => NULL) IS NULL AS calculate_fraction,
       nds_calculate(NULL) IS NULL AS calculate_amount;
DROP EXTENSION nds;

-- Installed as 1.0, the functions belong to the superuser who ran its
-- script; the update to 1.1 hands them to the owner, who can move them, and
-- the update to 1.2, which replaces two of them, keeps them the owner's.
CREATE EXTENSION nds VERSION '1.0';
SELECT pg_get_userbyid(proowner) = current_user AS owned FROM pg_proc WHERE proname = 'nds_words';
ALTER EXTENSION nds UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'nds';
SELECT p.oid::regprocedure AS function, pg_get_userbyid(p.proowner) = current_user AS owned
FROM pg_proc p WHERE p.proname LIKE 'nds\_%' ORDER BY p.proname;
ALTER EXTENSION nds SET SCHEMA accounts;
SELECT accounts.nds_vat(1180.00);
DROP EXTENSION nds;

\c :regress_db :regress_user
DROP DATABASE nds_owned;
DROP ROLE regress_nds_owner;
