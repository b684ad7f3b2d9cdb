-- nds 1.1 to 1.2: nds_words and nds_calculate take the currency, the case and
-- the kopecks of their words. Added beside the old ones, the new
-- declarations would make every old call ambiguous (nds_words(1) matches
-- both), so the old functions are dropped and the new ones created as 1.2
-- creates them; a call written for 1.1 answers the same, by the defaults.
\echo Use "ALTER EXTENSION nds UPDATE TO '1.2'" to load this file. \quit

-- A drop would fail on a view, an index or a function that uses the old
-- functions, with a hint to drop them by CASCADE, which loses them; and it
-- would silently drop the privileges granted on them, which the new
-- functions would not have. So either refuses the update first, saying
-- what to do; the update runs in one transaction, and nothing has changed.
-- PL/pgSQL, which PostgreSQL installs in every database, is all it needs.
DO $check$
DECLARE
    old regprocedure[] := ARRAY['nds_words(numeric, text)'::regprocedure,
                                'nds_calculate(numeric, integer, text, text, text)'::regprocedure];
    listed text;
BEGIN
    -- A view depends through its rewrite rule, which is named for the view.
    SELECT string_agg(DISTINCT format('%s depends on function %s',
                          coalesce((SELECT pg_describe_object('pg_class'::regclass, r.ev_class, 0)
                                    FROM pg_rewrite r
                                    WHERE d.classid = 'pg_rewrite'::regclass AND r.oid = d.objid),
                                   pg_describe_object(d.classid, d.objid, d.objsubid)),
                          d.refobjid::regprocedure), E'\n')
    INTO listed
    FROM pg_depend d
    WHERE d.refclassid = 'pg_proc'::regclass AND d.refobjid = ANY (old) AND d.deptype <> 'e';
    IF listed IS NOT NULL THEN
        RAISE EXCEPTION 'cannot update extension nds to 1.2 while other objects use nds_words or nds_calculate'
            USING ERRCODE = 'dependent_objects_still_exist', DETAIL = listed,
                  HINT = 'The update replaces these two functions to add the arguments currency, '
                         'grammatical_case and fraction. In one transaction, drop the objects '
                         'listed, run ALTER EXTENSION nds UPDATE and create them again: calls '
                         'written for 1.1 give the same answers in 1.2.';
    END IF;

    SELECT string_agg(format('%s: %s', p.oid::regprocedure, array_to_string(p.proacl, ', ')),
                      E'\n' ORDER BY p.proname)
    INTO listed
    FROM pg_proc p
    WHERE p.oid = ANY (old) AND p.proacl IS NOT NULL
      -- Revoked and granted back, they are the defaults again, written out.
      AND ARRAY(SELECT a::text FROM unnest(p.proacl) AS a ORDER BY 1)
          <> ARRAY(SELECT a::text FROM unnest(acldefault('f', p.proowner)) AS a ORDER BY 1);
    IF listed IS NOT NULL THEN
        RAISE EXCEPTION 'cannot update extension nds to 1.2 while privileges are granted or revoked on nds_words or nds_calculate'
            USING ERRCODE = 'object_not_in_prerequisite_state', DETAIL = listed,
                  HINT = 'The update replaces these two functions, and their privileges would be '
                         'lost. In one transaction, give them the default privileges back (GRANT '
                         'EXECUTE ... TO PUBLIC, REVOKE the others), run ALTER EXTENSION nds '
                         'UPDATE and grant and revoke them again on the new functions.';
    END IF;
END
$check$;

DROP FUNCTION nds_words(numeric, text);
DROP FUNCTION nds_calculate(numeric, integer, text, text, text);

-- As nds--1.2.sql creates them.
CREATE FUNCTION nds_words(amount numeric, style text DEFAULT 'plain',
                          currency text DEFAULT 'RUB',
                          grammatical_case text DEFAULT 'nominative',
                          fraction text DEFAULT 'digits')
RETURNS text
AS 'MODULE_PATHNAME', 'nds_words'
LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

ALTER FUNCTION nds_words(numeric, text, text, text, text) OWNER TO @extowner@;
COMMENT ON FUNCTION nds_words(numeric, text, text, text, text) IS
'The amount in Russian words, rounded to kopecks halves away from zero; style is plain, capital or contract, currency an ISO 4217 code, grammatical_case nominative ... prepositional, fraction digits or words';

CREATE FUNCTION nds_calculate(amount numeric, rate integer DEFAULT 18,
                              direction text DEFAULT 'gross', rounding text DEFAULT 'auto',
                              style text DEFAULT 'plain', currency text DEFAULT 'RUB',
                              grammatical_case text DEFAULT 'nominative',
                              fraction text DEFAULT 'digits',
                              OUT gross numeric, OUT net numeric, OUT vat numeric,
                              OUT gross_words text, OUT net_words text, OUT vat_words text)
RETURNS record
AS 'MODULE_PATHNAME', 'nds_calculate'
LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

ALTER FUNCTION nds_calculate(numeric, integer, text, text, text, text, text, text)
    OWNER TO @extowner@;
COMMENT ON FUNCTION nds_calculate(numeric, integer, text, text, text, text, text, text) IS
'The gross amount, the net amount and the VAT, in figures and in Russian words';
