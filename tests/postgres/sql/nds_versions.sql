--
-- The versions of the extension. 1.2 installed at once and 1.2 reached from
-- 1.1 or from 1.0 have the same functions and give the same answers; a
-- database that stays at 1.1 works with this module as 1.1 did; an update
-- that would lose what uses the functions it replaces is refused, and loses
-- nothing. In a database of its own, which no other test has installed the
-- extension in.
--
\set regress_db :DBNAME
CREATE DATABASE nds_versions TEMPLATE template0;
\c nds_versions

-- The functions of the extension as the catalogue has them, and the answers
-- of calls written for 1.1 and of calls that need 1.2, each call's answer or
-- its error.
CREATE FUNCTION pg_temp.functions()
RETURNS TABLE (function text, arguments text, result text, attributes text, owner name,
               description text) LANGUAGE sql AS $$
    SELECT p.oid::regprocedure::text, pg_get_function_arguments(p.oid),
           pg_get_function_result(p.oid),
           concat_ws(' ', p.provolatile, p.proisstrict, p.proparallel, p.prosrc, p.probin),
           pg_get_userbyid(p.proowner), obj_description(p.oid, 'pg_proc')
    FROM pg_proc p
    JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
    JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'nds'
$$;
CREATE TEMP TABLE calls (n integer, call text);
INSERT INTO calls VALUES
    (1, 'nds_words(1180.00)'),
    (2, 'nds_words(-21.01, ''contract'')'),
    (3, 'nds_words(amount => 2.5, style => ''capital'')'),
    (4, 'nds_words(1, ''bold'')'),
    (5, 'nds_vat(1180.00, 20, ''net'', ''half-up'')'),
    (6, 'nds_calculate(1180.00)'),
    (7, 'nds_calculate(1000, 22, ''net'', ''half-up'', ''contract'')'),
    (8, 'nds_calculate(6.25, direction => ''net'', rounding => ''calculator'')'),
    (9, 'nds_calculate(''NaN'')'),
    (10, 'nds_words(1180.00, grammatical_case => ''genitive'')'),
    (11, 'nds_words(21.01, ''plain'', ''USD'', ''dative'', ''words'')'),
    (12, 'nds_calculate(1180.00, currency => ''EUR'', fraction => ''words'')');
CREATE FUNCTION pg_temp.answer(call text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    answer text;
BEGIN
    EXECUTE 'SELECT (' || call || ')::text' INTO answer;
    RETURN answer;
EXCEPTION WHEN OTHERS THEN
    RETURN SQLSTATE || ' ' || SQLERRM;
END $$;
CREATE FUNCTION pg_temp.answers() RETURNS TABLE (n integer, call text, answer text)
LANGUAGE sql AS $$
    SELECT n, call, pg_temp.answer(call) FROM calls ORDER BY n
$$;

-- A fresh install is the reference.
CREATE EXTENSION nds;
SELECT extversion FROM pg_extension WHERE extname = 'nds';
CREATE TEMP TABLE fresh_functions AS SELECT * FROM pg_temp.functions();
CREATE TEMP TABLE fresh_answers AS SELECT * FROM pg_temp.answers();
SELECT * FROM fresh_functions ORDER BY function;
SELECT * FROM fresh_answers ORDER BY n;
DROP EXTENSION nds;

-- What a version differs in from the fresh install: functions and answers.
CREATE FUNCTION pg_temp.differences() RETURNS TABLE (what text, value text) LANGUAGE sql AS $$
    (SELECT 'only now', f::text FROM pg_temp.functions() AS f
     EXCEPT SELECT 'only now', f::text FROM fresh_functions AS f)
    UNION ALL
    (SELECT 'only fresh', f::text FROM fresh_functions AS f
     EXCEPT SELECT 'only fresh', f::text FROM pg_temp.functions() AS f)
    UNION ALL
    SELECT 'answer of ' || a.call, a.answer || ' <> ' || f.answer
    FROM pg_temp.answers() AS a JOIN fresh_answers AS f USING (n)
    WHERE a.answer IS DISTINCT FROM f.answer
    ORDER BY 1, 2
$$;

-- 1.1 with this module: its declarations pass fewer arguments than the C
-- functions read in 1.2, and its calls answer as in 1.2; the calls of 1.2
-- do not exist yet.
CREATE EXTENSION nds VERSION '1.1';
SELECT a.n, a.call, a.answer IS NOT DISTINCT FROM f.answer AS same_as_fresh,
       CASE WHEN a.answer IS DISTINCT FROM f.answer THEN a.answer END AS answer
FROM pg_temp.answers() AS a JOIN fresh_answers AS f USING (n) ORDER BY a.n;
-- CALLED ON NULL INPUT, the 1.1 declarations still reach no argument that
-- they do not pass.
ALTER FUNCTION nds_words(numeric, text) CALLED ON NULL INPUT;
SELECT nds_words(1180.00, 'capital'), nds_words(1180.00, NULL) IS NULL AS null_style;

-- 1.1 to 1.2: the same as a fresh install.
ALTER EXTENSION nds UPDATE TO '1.2';
SELECT extversion FROM pg_extension WHERE extname = 'nds';
SELECT * FROM pg_temp.differences();
DROP EXTENSION nds;

-- 1.0 to 1.1 to 1.2, the path that ALTER EXTENSION UPDATE takes.
CREATE EXTENSION nds VERSION '1.0';
SELECT count(*) AS calls, count(*) FILTER (WHERE a.answer IS DISTINCT FROM f.answer) AS differ
FROM pg_temp.answers() AS a JOIN fresh_answers AS f USING (n) WHERE a.n < 10;
SELECT * FROM pg_extension_update_paths('nds') WHERE source = '1.0' AND target = '1.2';
ALTER EXTENSION nds UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'nds';
SELECT * FROM pg_temp.differences();
DROP EXTENSION nds;

-- In a schema of its own, off the search path, the update finds the
-- functions it replaces there and puts the new ones beside nds_vat.
CREATE SCHEMA books;
CREATE EXTENSION nds VERSION '1.1' SCHEMA books;
ALTER EXTENSION nds UPDATE;
SELECT p.oid::regprocedure AS function FROM pg_proc p
JOIN pg_namespace s ON s.oid = p.pronamespace AND s.nspname = 'books' ORDER BY p.proname;
SELECT books.nds_words(1180.00, grammatical_case => 'genitive');
DROP EXTENSION nds;
DROP SCHEMA books;

-- A view, a materialized view and an index use the functions of 1.1. The
-- update is refused with the list of them, and everything stays as it was:
-- the version, the functions, the view's answers, the index.
\set SHOW_CONTEXT never
CREATE EXTENSION nds VERSION '1.1';
CREATE TABLE invoices (amount numeric);
INSERT INTO invoices VALUES (1180.00), (21.01);
CREATE VIEW invoice_words AS SELECT amount, nds_words(amount, 'capital') AS words FROM invoices;
CREATE MATERIALIZED VIEW invoice_vat AS
    SELECT amount, (nds_calculate(amount)).vat_words FROM invoices;
CREATE INDEX invoices_words ON invoices (nds_words(amount));
ALTER EXTENSION nds UPDATE TO '1.2';
SELECT extversion FROM pg_extension WHERE extname = 'nds';
SELECT function FROM pg_temp.functions() ORDER BY 1;
SELECT * FROM invoice_words ORDER BY amount;
SELECT * FROM invoice_vat ORDER BY amount;
SET enable_seqscan = off;
SELECT amount FROM invoices WHERE nds_words(amount) = nds_words(21.01);
RESET enable_seqscan;

-- The way the hint gives, in one transaction.
BEGIN;
DROP VIEW invoice_words;
DROP MATERIALIZED VIEW invoice_vat;
DROP INDEX invoices_words;
ALTER EXTENSION nds UPDATE TO '1.2';
CREATE VIEW invoice_words AS SELECT amount, nds_words(amount, 'capital') AS words FROM invoices;
COMMIT;
SELECT extversion FROM pg_extension WHERE extname = 'nds';
SELECT * FROM invoice_words ORDER BY amount;
DROP VIEW invoice_words;
DROP EXTENSION nds;

-- Privileges on a function that the update replaces would be lost, and the
-- new function would be open to everyone again: refused, and kept. Granted
-- back as they were by default, the update goes on.
CREATE ROLE regress_nds_clerk;
CREATE EXTENSION nds VERSION '1.1';
REVOKE EXECUTE ON FUNCTION nds_calculate(numeric, integer, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION nds_calculate(numeric, integer, text, text, text) TO regress_nds_clerk;
ALTER EXTENSION nds UPDATE TO '1.2';
SELECT extversion FROM pg_extension WHERE extname = 'nds';
SELECT has_function_privilege('public', 'nds_calculate(numeric, integer, text, text, text)',
                              'EXECUTE') AS public_may,
       has_function_privilege('regress_nds_clerk',
                              'nds_calculate(numeric, integer, text, text, text)',
                              'EXECUTE') AS clerk_may;
REVOKE EXECUTE ON FUNCTION nds_calculate(numeric, integer, text, text, text) FROM regress_nds_clerk;
GRANT EXECUTE ON FUNCTION nds_calculate(numeric, integer, text, text, text) TO PUBLIC;
ALTER EXTENSION nds UPDATE TO '1.2';
SELECT extversion FROM pg_extension WHERE extname = 'nds';
SELECT * FROM pg_temp.differences();
DROP EXTENSION nds;
DROP ROLE regress_nds_clerk;
DROP TABLE invoices;
\set SHOW_CONTEXT errors

\c :regress_db
DROP DATABASE nds_versions;
