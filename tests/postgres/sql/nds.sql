--
-- The extension nds in a UTF8 database.
--
CREATE EXTENSION nds;

-- The calls as a user writes them, with every default.
SELECT nds_words(1180.00);
SELECT nds_words(1180.00, style => 'capital');
SELECT nds_words(1180.00, 'contract');
SELECT nds_vat(1180.00), nds_vat(1000, rate => 22, direction => 'net');
SELECT * FROM nds_calculate(1180.00);
SELECT * FROM nds_calculate(1000, direction => 'net', rate => 22, rounding => 'half-up', style => 'contract');

-- The amount is its exact decimal text, rounded to kopecks halves away from
-- zero: none of these has an exact binary value, and 1180.005 and 0.015 lie
-- just below the half as doubles.
SELECT amount, nds_words(amount)
FROM (VALUES (1180.005), (0.015), (-0.005), (-0.004),
             (1180.00499999999999999999999), (9223372036854775807.99)) AS t(amount);

-- Results have two decimals whatever the amount's scale.
SELECT nds_vat(1180), nds_vat(1180.0000), scale(nds_vat(1180.0000)), (nds_calculate(5)).gross;
-- The rate runs from 0 to 100 inclusive.
SELECT nds_vat(100, 0), nds_vat(200, 100), nds_vat(200, 100, 'net');
-- 'auto' is the calculator's rounding at 18 % and half-up elsewhere.
SELECT rate, rounding, nds_vat(0.09, rate, 'gross', rounding) AS vat_of_0_09,
       nds_vat(6.25, rate, 'net', rounding) AS vat_of_6_25_net
FROM (VALUES (18), (20)) AS r(rate), (VALUES ('auto'), ('calculator'), ('half-up')) AS m(rounding)
ORDER BY rate, rounding;

-- Every failure is an ERROR with its SQLSTATE, and the session goes on.
CREATE FUNCTION pg_temp.failure(call text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE 'SELECT ' || call;
    RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
    RETURN SQLSTATE || ' ' || SQLERRM;
END $$;
SELECT call, pg_temp.failure(call) FROM (VALUES
    ('nds_words(''NaN'')'),
    ('nds_words(''Infinity'')'),
    ('nds_vat(''-Infinity'')'),
    ('nds_words(9223372036854775808)'),
    ('nds_words(-9223372036854775807.995)'),
    ('nds_vat(9223372036854775808)'),
    ('nds_vat(9223372036854775808, 20)'),
    ('nds_vat(7.9e18, direction => ''net'')'),
    ('nds_vat(7.9e18, 20, ''net'')'),
    ('nds_vat(1e400)'),
    ('nds_vat(1e5000)'),
    ('nds_calculate(1e400, rounding => ''half-up'')'),
    ('nds_words(1, ''bold'')'),
    ('nds_words(1, ''Plain'')'),
    ('nds_vat(1, 101)'),
    ('nds_vat(1, -1)'),
    ('nds_vat(1, direction => ''up'')'),
    ('nds_vat(1, rounding => ''bankers'')'),
    ('nds_calculate(1, rounding => '''')'),
    ('nds_calculate(1, style => ''contract '')')
) AS t(call);
-- As psql shows them.
SELECT nds_vat(1e400);
SELECT nds_words(1, style => 'bold');
SELECT nds_vat(1, rate => 101);
SELECT nds_words(1180.00);

-- NULL in, NULL out, for every argument.
SELECT nds_words(NULL) IS NULL, nds_words(1, NULL) IS NULL,
       nds_vat(1, NULL) IS NULL, nds_vat(1, 18, NULL) IS NULL, nds_vat(1, 18, 'gross', NULL) IS NULL;
SELECT * FROM nds_calculate(NULL);
SELECT (nds_calculate(1, style => NULL)) IS NULL;

-- Declared as the planner may rely on: immutable, strict, parallel safe.
SELECT p.oid::regprocedure AS function, p.provolatile, p.proisstrict, p.proparallel
FROM pg_proc p
JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'nds'
ORDER BY 1::text;

-- In parallel workers, which load the module themselves.
CREATE TABLE nds_amounts AS SELECT k * 1.37 AS amount FROM generate_series(1, 1000) AS k;
SET force_parallel_mode = on;
SET max_parallel_workers_per_gather = 2;
SELECT count(*), sum(nds_vat(amount)), sum(length(nds_words(amount, 'contract')))
FROM nds_amounts;
RESET force_parallel_mode;
RESET max_parallel_workers_per_gather;
DROP TABLE nds_amounts;

-- Half-up keeps gross = net + VAT at every rate, in both directions, and
-- keeps the entered amount; no row fails.
SELECT direction, count(*) AS calculations,
       count(*) FILTER (WHERE c.gross <> c.net + c.vat) AS unbalanced,
       count(*) FILTER (WHERE round(k * 0.37, 2) <> CASE direction WHEN 'gross' THEN c.gross ELSE c.net END) AS moved
FROM generate_series(0, 100) AS rate, generate_series(-1000, 1000) AS k,
     (VALUES ('gross'), ('net')) AS d(direction),
     LATERAL nds_calculate(k * 0.37, rate, direction, 'half-up') AS c
GROUP BY direction ORDER BY direction;

-- nds_words is the gross words of a half-up calculation at rate 0, whose
-- work it does alone.
SELECT style, count(*) AS amounts,
       count(*) FILTER (WHERE nds_words(a, style) <> (nds_calculate(a, 0, 'gross', 'half-up', style)).gross_words) AS differ
FROM (VALUES ('plain'), ('capital'), ('contract')) AS s(style),
     (SELECT k * 7.003 - 35000 FROM generate_series(0, 10000) AS k
      UNION ALL VALUES (0.005), (-0.005), (9223372036854775807.994)) AS t(a)
GROUP BY style ORDER BY style;
