-- nds 1.0: Russian VAT (NDS) amounts and amounts in words.

\echo Use "CREATE EXTENSION nds" to load this file. \quit

-- Every default is a value, never NULL: the functions are STRICT, so a NULL
-- default would make every call that omits the argument return NULL.
-- rounding => 'auto' is 'calculator' at 18 % and 'half-up' at every other
-- rate.

CREATE FUNCTION nds_words(amount numeric, style text DEFAULT 'plain')
RETURNS text
AS 'MODULE_PATHNAME', 'nds_words'
LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

COMMENT ON FUNCTION nds_words(numeric, text) IS
'The amount in Russian words, rounded to kopecks halves away from zero; style is plain, capital or contract';

CREATE FUNCTION nds_vat(amount numeric, rate integer DEFAULT 18,
                        direction text DEFAULT 'gross', rounding text DEFAULT 'auto')
RETURNS numeric
AS 'MODULE_PATHNAME', 'nds_vat'
LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

COMMENT ON FUNCTION nds_vat(numeric, integer, text, text) IS
'The VAT of an amount with VAT (direction gross) or without it (net); rounding is auto, calculator or half-up';

CREATE FUNCTION nds_calculate(amount numeric, rate integer DEFAULT 18,
                              direction text DEFAULT 'gross', rounding text DEFAULT 'auto',
                              style text DEFAULT 'plain',
                              OUT gross numeric, OUT net numeric, OUT vat numeric,
                              OUT gross_words text, OUT net_words text, OUT vat_words text)
RETURNS record
AS 'MODULE_PATHNAME', 'nds_calculate'
LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

COMMENT ON FUNCTION nds_calculate(numeric, integer, text, text, text) IS
'The gross amount, the net amount and the VAT, in figures and in Russian words';
