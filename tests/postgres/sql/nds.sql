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

-- The currency, the case and the kopecks of the words: by name and by
-- position, the words matched as the library matches them (any case of the
-- letters, Russian names of the cases, spaces around, RUR for RUB).
CREATE FUNCTION pg_temp.outcome(call text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    answer text;
BEGIN
    EXECUTE 'SELECT (' || call || ')::text' INTO answer;
    RETURN answer;
EXCEPTION WHEN OTHERS THEN
    RETURN SQLSTATE || ' ' || SQLERRM;
END $$;
SELECT call, pg_temp.outcome(call) FROM (VALUES
    ('nds_words(125801.50, grammatical_case => ''genitive'')'),
    ('nds_words(125801.50, grammatical_case => ''instrumental'')'),
    ('nds_words(1180, grammatical_case => ''accusative'')'),
    ('nds_words(1180, ''contract'', ''USD'', ''genitive'')'),
    ('nds_words(21.01, currency => ''usd'', grammatical_case => ''genitive'', fraction => ''words'')'),
    ('nds_words(1180.05, ''contract'', fraction => ''words'')'),
    ('nds_words(0, fraction => ''Words'')'),
    ('nds_words(1.01, currency => ''UAH'', fraction => ''words'')'),
    ('nds_words(2, currency => '' Rur '')'),
    ('nds_words(1000000, currency => ''EUR'', grammatical_case => ''dative'')'),
    ('nds_words(1, grammatical_case => ''Творительный'')'),
    ('nds_words(1, grammatical_case => '' ПРЕДЛОЖНЫЙ '')'),
    ('nds_words(1, style => '' Capital '')'),
    ('nds_words(1, ''PLAIN'', ''RUB'', ''nominative'', ''digits'')'),
    ('nds_calculate(1180, currency => ''usd'', grammatical_case => ''genitive'', fraction => ''words'')'),
    ('nds_calculate(1000, 20, ''net'', ''half-up'', ''capital'', ''CNY'', ''родительный'', ''words'')'),
    ('nds_calculate(1180, style => ''contract'', grammatical_case => ''prepositional'')')
) AS t(call);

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
    ('nds_words(1, ''plan'')'),
    ('nds_vat(1, 101)'),
    ('nds_vat(1, -1)'),
    ('nds_vat(1, direction => ''up'')'),
    ('nds_vat(1, rounding => ''bankers'')'),
    ('nds_calculate(1, rounding => '''')'),
    ('nds_calculate(1, style => ''contract.'')'),
    ('nds_words(1, currency => ''usd2'')'),
    ('nds_words(1, currency => ''RUR1'')'),
    ('nds_words(1, currency => '''')'),
    ('nds_words(1, grammatical_case => ''nominativ'')'),
    ('nds_words(1, grammatical_case => ''родительны'')'),
    ('nds_words(1, fraction => ''cents'')'),
    ('nds_calculate(1, currency => ''XXX'')'),
    ('nds_calculate(1, grammatical_case => ''plain'')'),
    ('nds_calculate(1, fraction => ''digit'')')
) AS t(call);
-- As psql shows them.
SELECT nds_vat(1e400);
SELECT nds_words(1, style => 'bold');
SELECT nds_vat(1, rate => 101);
SELECT nds_words(1, currency => 'usd2');
SELECT nds_words(1180.00);

-- NULL in, NULL out, for every argument.
SELECT nds_words(NULL) IS NULL, nds_words(1, NULL) IS NULL,
       nds_vat(1, NULL) IS NULL, nds_vat(1, 18, NULL) IS NULL, nds_vat(1, 18, 'gross', NULL) IS NULL;
SELECT nds_words(1, currency => NULL) IS NULL, nds_words(1, grammatical_case => NULL) IS NULL,
       nds_words(1, fraction => NULL) IS NULL;
SELECT * FROM nds_calculate(NULL);
SELECT (nds_calculate(1, style => NULL)) IS NULL, (nds_calculate(1, currency => NULL)) IS NULL,
       (nds_calculate(1, grammatical_case => NULL)) IS NULL,
       (nds_calculate(1, fraction => NULL)) IS NULL;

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
-- work it does alone, in every style, currency, case and fraction; and every
-- currency, case and fraction gives words of its own.
SELECT style, count(*) AS amounts,
       count(*) FILTER (WHERE nds_words(a, style) <> (nds_calculate(a, 0, 'gross', 'half-up', style)).gross_words) AS differ
FROM (VALUES ('plain'), ('capital'), ('contract')) AS s(style),
     (SELECT k * 7.003 - 35000 FROM generate_series(0, 10000) AS k
      UNION ALL VALUES (0.005), (-0.005), (9223372036854775807.994)) AS t(a)
GROUP BY style ORDER BY style;
SELECT count(*) AS lines,
       count(*) FILTER (WHERE nds_words(a, style, currency, grammatical_case, fraction) <>
                              (nds_calculate(a, 0, 'gross', 'half-up', style, currency,
                                             grammatical_case, fraction)).gross_words) AS differ
FROM (VALUES ('plain'), ('capital'), ('contract')) AS s(style),
     unnest(string_to_array('RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, INR, AMD, AED', ', ')) AS c(currency),
     unnest(ARRAY['nominative', 'genitive', 'dative', 'accusative', 'instrumental', 'prepositional']) AS g(grammatical_case),
     (VALUES ('digits'), ('words')) AS f(fraction),
     (VALUES (0), (1.01), (2.02), (5.05), (11.11), (21.21), (1000), (2000000.01), (-22.22)) AS t(a);
-- The accusative of 2 is its nominative, and so on: the number of distinct
-- lines of each amount over the currencies, the cases and the fractions.
SELECT a, count(DISTINCT nds_words(a, currency => currency)) AS currencies,
       count(DISTINCT nds_words(a, grammatical_case => grammatical_case)) AS cases,
       count(DISTINCT nds_words(a, fraction => fraction)) AS fractions
FROM unnest(string_to_array('RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, INR, AMD, AED', ', ')) AS c(currency),
     unnest(ARRAY['nominative', 'genitive', 'dative', 'accusative', 'instrumental', 'prepositional']) AS g(grammatical_case),
     (VALUES ('digits'), ('words')) AS f(fraction),
     (VALUES (0), (1.01), (2.02), (1000), (2000000.01)) AS t(a)
GROUP BY a ORDER BY a;
