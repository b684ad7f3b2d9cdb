-- nds 1.2: Russian VAT (NDS) amounts and amounts in words.

\echo Use "CREATE EXTENSION nds" to load this file. \quit

-- Every default is a value, never NULL: the functions are STRICT, so a NULL
-- default would make every call that omits the argument return NULL.
-- rounding => 'auto' is 'calculator' at 18 % and 'half-up' at every other
-- rate. The defaults of currency, grammatical_case and fraction give the
-- words of 1.1, so a call written for it answers the same.
--
-- Each function is handed to the user who runs CREATE EXTENSION: installed
-- as a trusted extension by a database owner, they would otherwise belong to
-- the superuser who runs this script, and the extension's owner could not
-- move them (ALTER EXTENSION nds SET SCHEMA) although it is relocatable. An
-- owner may then also drop STRICT; the C functions answer NULL for NULL
-- arguments themselves.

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

CREATE FUNCTION nds_vat(amount numeric, rate integer DEFAULT 18,
                        direction text DEFAULT 'gross', rounding text DEFAULT 'auto')
RETURNS numeric
AS 'MODULE_PATHNAME', 'nds_vat'
LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

ALTER FUNCTION nds_vat(numeric, integer, text, text) OWNER TO @extowner@;
COMMENT ON FUNCTION nds_vat(numeric, integer, text, text) IS
'The VAT of an amount with VAT (direction gross) or without it (net); rounding is auto, calculator or half-up';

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
