-- Rows and failures keep no memory: after as much work again, the backend's
-- resident size is what it was before. A leak of 20 bytes a row, or of 200
-- bytes a failure, would grow it by the limit. Two rounds come first: the
-- second still touches pages that the first did not (about 1.3 MB).
SET max_parallel_workers_per_gather = 0;
CREATE EXTENSION nds;

CREATE FUNCTION pg_temp.resident_kb() RETURNS bigint LANGUAGE sql AS $$
    SELECT (regexp_match(pg_read_file('/proc/self/status'), 'VmRSS:\s+(\d+)'))[1]::bigint
$$;

CREATE PROCEDURE pg_temp.round_of_work(amounts integer) LANGUAGE plpgsql AS $$
BEGIN
    PERFORM count((nds_calculate(k * 1.01, style => 'contract')).vat_words),
            count(nds_words(k * 0.01, 'capital')),
            count(nds_words(k * 0.01, 'contract', 'usd', 'Родительный', 'words')),
            sum(nds_vat(k * 3.33, 20, 'net'))
    FROM generate_series(1, amounts) AS k;
    FOR k IN 1 .. amounts / 10 LOOP
        BEGIN
            PERFORM nds_calculate('NaN'::numeric + k);
        EXCEPTION WHEN invalid_text_representation THEN NULL;
        END;
        BEGIN
            PERFORM nds_calculate(1e400 + k);
        EXCEPTION WHEN numeric_value_out_of_range THEN NULL;
        END;
        BEGIN
            PERFORM nds_calculate(k, style => 'bold');
        EXCEPTION WHEN invalid_parameter_value THEN NULL;
        END;
        BEGIN
            PERFORM nds_words(k, grammatical_case => 'родительны');
        EXCEPTION WHEN invalid_parameter_value THEN NULL;
        END;
    END LOOP;
END $$;

CREATE PROCEDURE pg_temp.expect_no_growth(before_kb bigint, limit_kb bigint) LANGUAGE plpgsql AS $$
DECLARE
    growth bigint := pg_temp.resident_kb() - before_kb;
BEGIN
    RAISE NOTICE 'resident memory grew by % kB (limit % kB)', growth, limit_kb;
    IF growth > limit_kb THEN
        RAISE EXCEPTION 'the backend kept % kB more after another round of work', growth;
    END IF;
END $$;

CALL pg_temp.round_of_work(200000);
CALL pg_temp.round_of_work(200000);
SELECT pg_temp.resident_kb() AS before_kb \gset
CALL pg_temp.round_of_work(200000);
CALL pg_temp.expect_no_growth(:before_kb, 4096);
