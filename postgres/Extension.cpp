// The SQL functions of the PostgreSQL extension nds: nds_words, nds_vat and
// nds_calculate over the library's calculation.
//
// Two worlds meet here and must not mix. The server reports errors by
// longjmp (ereport), which skips C++ destructors; the library reports them by
// C++ exceptions, which the server's C frames cannot unwind. So the C++ work
// happens in RunCalculation and RunWords alone: noexcept, catching
// everything, and leaving their texts in a Result of static storage, which no
// longjmp can leak. The functions that the server calls hold nothing but
// trivially destructible locals, and call ereport and palloc only outside
// those two.

#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "nds/nds.h"

// After the C++ headers: port.h renames snprintf and friends by macros, which
// would break the standard library's own uses of them.
extern "C" {
#include "postgres.h"

#include "access/htup_details.h"
#include "catalog/namespace.h"
#include "fmgr.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "utils/builtins.h"
#include "utils/fmgrprotos.h"

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(nds_words);
PG_FUNCTION_INFO_V1(nds_vat);
PG_FUNCTION_INFO_V1(nds_calculate);
}

namespace {

// --- The C++ side --------------------------------------------------------------

enum class Outcome {
    Done,
    Failed,       // the amount gave no result: result.error says why
    OutOfMemory,  // std::bad_alloc
    Internal,     // any other exception: internalMessage says what
};

// Reused from row to row: its strings keep their capacity, so a query over
// millions of rows allocates nothing after the first. A backend runs one
// function call at a time, and nothing here calls back into the server.
nds::Result result;
char internalMessage[256];

Outcome Fail(const char* what) noexcept {
    std::strncpy(internalMessage, what, sizeof internalMessage - 1);
    internalMessage[sizeof internalMessage - 1] = '\0';
    return Outcome::Internal;
}

Outcome RunCalculation(std::string_view amount, const nds::Options& options) noexcept {
    try {
        nds::Calculate(amount, options, result);
        return result.ok() ? Outcome::Done : Outcome::Failed;
    } catch (const std::bad_alloc&) {
        return Outcome::OutOfMemory;
    } catch (const std::exception& e) {
        return Fail(e.what());
    } catch (...) {
        return Fail("unknown exception");
    }
}

// The words of the amount alone, into result.gross.words: what Calculate
// gives as the gross words at half-up (with its rate 0), without the figures
// and the two other amounts, which would cost twice as much again.
Outcome RunWords(std::string_view amount, nds::Style style) noexcept {
    try {
        nds::Options options;
        options.rate = 0;
        options.rounding = nds::Rounding::HalfUp;
        options.decimalSeparator = ',';
        nds::MoneyAmount entered;
        result.error = nds::ReadAmount(amount, options, entered);
        if (result.error != nds::Error::None) {
            result.message.assign(nds::Message(result.error));
            return Outcome::Failed;
        }
        result.gross.words = nds::AmountInWords(entered, style, ',');
        return Outcome::Done;
    } catch (const std::bad_alloc&) {
        return Outcome::OutOfMemory;
    } catch (const std::exception& e) {
        return Fail(e.what());
    } catch (...) {
        return Fail("unknown exception");
    }
}

// --- The server side: no object with a destructor from here on ------------------

// The library writes UTF-8; the server keeps text in the database's
// encoding. Returns the text converted, or null where the encoding has no
// form for some character of it, without raising the conversion's error.
// utf8 ends in a NUL, as does the text returned.
const char* TryServerEncoding(const char* utf8, std::size_t size) {
    const int database = GetDatabaseEncoding();
    // SQL_ASCII converts nothing: the bytes are stored as they come.
    if (database == PG_UTF8 || database == PG_SQL_ASCII) {
        return utf8;
    }
    const Oid proc = FindDefaultConversionProc(PG_UTF8, database);
    if (!OidIsValid(proc)) {
        return nullptr;
    }
    // The words are a few hundred bytes, the messages fewer.
    const int length = static_cast<int>(size);
    const int capacity = length * MAX_CONVERSION_GROWTH + 1;
    auto* converted = static_cast<unsigned char*>(palloc(static_cast<Size>(capacity)));
    auto* source = reinterpret_cast<unsigned char*>(const_cast<char*>(utf8));
    if (pg_do_encoding_conversion_buf(proc, PG_UTF8, database, source, length, converted, capacity,
                                      true) != length) {
        pfree(converted);
        return nullptr;
    }
    return reinterpret_cast<const char*>(converted);
}

// Whether the database's encoding holds the no-break space of the contract
// style: WIN1251, KOI8-R and ISO-8859-5 do, the EUC encodings (which have
// Cyrillic) do not. Asked once: a backend's database never changes.
bool HoldsNoBreakSpace() {
    static int holds = -1;
    if (holds < 0) {
        holds = TryServerEncoding("\xC2\xA0", 2) != nullptr ? 1 : 0;
    }
    return holds == 1;
}

// The calculator's messages for a bad amount are Russian, and a database
// without Cyrillic (LATIN1) cannot show them: the conversion's error would
// replace the documented SQLSTATE with 22P05. Such a database gets the
// message in English, under the same SQLSTATE.
std::string_view EnglishMessage(nds::Error error) {
    switch (error) {
        case nds::Error::Empty:
            return "enter a number";
        case nds::Error::BadFormat:
            return "invalid format of the input data";
        case nds::Error::InvalidOp:
        case nds::Error::Overflow:
        case nds::Error::None:
            break;
    }
    // The calculator's own messages for these are English already.
    return nds::Message(error);
}

[[noreturn]] void ReportFailure(Outcome outcome) {
    if (outcome == Outcome::Failed) {
        const bool range =
            result.error == nds::Error::InvalidOp || result.error == nds::Error::Overflow;
        const int code =
            range ? ERRCODE_NUMERIC_VALUE_OUT_OF_RANGE : ERRCODE_INVALID_TEXT_REPRESENTATION;
        const char* message = TryServerEncoding(result.message.c_str(), result.message.size());
        if (message != nullptr) {
            ereport(ERROR, (errcode(code), errmsg("%s", message)));
        }
        const std::string_view english = EnglishMessage(result.error);
        ereport(ERROR,
                (errcode(code), errmsg("%.*s", static_cast<int>(english.size()), english.data()),
                 errdetail("The calculator's message is Russian, which the database "
                           "encoding %s cannot hold.",
                           GetDatabaseEncodingName())));
    }
    if (outcome == Outcome::OutOfMemory) {
        ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
                        errdetail("The nds calculation could not allocate memory.")));
    }
    ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                    errmsg("internal error in the nds calculation: %s", internalMessage)));
    pg_unreachable();
}

std::string_view TextArg(FunctionCallInfo fcinfo, int n) {
    const text* value = PG_GETARG_TEXT_PP(n);
    return {VARDATA_ANY(value), VARSIZE_ANY_EXHDR(value)};
}

// The value of a text argument that must be one of the library's words for
// the option; a misspelt word is refused, never taken for the default. The
// hint lists the words as every other front end does. The Parse functions
// compare bytes and throw nothing.
template <typename Enum>
Enum WordArg(FunctionCallInfo fcinfo, int n, const char* parameter,
             std::optional<Enum> (*parse)(std::string_view), std::string_view words) {
    if (const std::optional<Enum> word = parse(TextArg(fcinfo, n))) {
        return *word;
    }
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("invalid %s: \"%s\"", parameter, text_to_cstring(PG_GETARG_TEXT_PP(n))),
                    errhint("The %s is one of: %.*s.", parameter, static_cast<int>(words.size()),
                            words.data())));
    pg_unreachable();
}

nds::Style StyleArg(FunctionCallInfo fcinfo, int n) {
    return WordArg(fcinfo, n, "style", &nds::ParseStyle, nds::StyleWords());
}

nds::Direction DirectionArg(FunctionCallInfo fcinfo, int n) {
    return WordArg(fcinfo, n, "direction", &nds::ParseDirection, nds::DirectionWords());
}

nds::Rounding RoundingArg(FunctionCallInfo fcinfo, int n) {
    return WordArg(fcinfo, n, "rounding", &nds::ParseRounding, nds::RoundingWords());
}

int RateArg(FunctionCallInfo fcinfo, int n) {
    const int32 rate = PG_GETARG_INT32(n);
    if (!nds::IsValidRate(rate)) {
        // The library's rule as a sentence of the hint: "The rate must be ...".
        const std::string_view rule = nds::RateRule();
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE), errmsg("invalid rate: %d", rate),
                        errhint("%c%.*s.", pg_toupper(static_cast<unsigned char>(rule[0])),
                                static_cast<int>(rule.size() - 1), rule.data() + 1)));
    }
    return rate;
}

// The amount's exact decimal text: numeric_out writes every digit, in plain
// notation, so nothing is lost on the way to the library. NaN and the
// infinities come out as words, which the library refuses as not a number.
// "," is what the words' figures show (the contract style); the library
// reads the "." of numeric_out as the separator too.
template <typename Run>
void RunOnAmount(FunctionCallInfo fcinfo, Run run) {
    char* amount = DatumGetCString(DirectFunctionCall1(numeric_out, PG_GETARG_DATUM(0)));
    const Outcome outcome = run(std::string_view(amount));
    pfree(amount);
    if (outcome != Outcome::Done) {
        ReportFailure(outcome);
    }
}

void CalculateArg(FunctionCallInfo fcinfo, nds::Options& options) {
    options.decimalSeparator = ',';
    RunOnAmount(fcinfo,
                [&options](std::string_view amount) { return RunCalculation(amount, options); });
}

Datum NumericOf(const nds::AmountTexts& texts) {
    // "-9223372036854775807,99", 23 characters, is the longest amount text.
    char number[32];
    const std::string& written = texts.number;
    if (written.size() >= sizeof number) {
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                        errmsg("internal error in the nds calculation: amount text too long")));
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        number[i] = written[i] == ',' ? '.' : written[i];
    }
    number[written.size()] = '\0';
    // Two decimals in the text, so the numeric's scale is 2: 180.00.
    return DirectFunctionCall3(numeric_in, CStringGetDatum(number), ObjectIdGetDatum(InvalidOid),
                               Int32GetDatum(-1));
}

// The words in the database's encoding. Where it has no no-break space the
// contract style's groups of digits are parted by plain spaces. Where it has
// no Cyrillic (LATIN1) the words cannot be stored, and the server's
// conversion error says so; never mojibake.
text* TextOf(const nds::AmountTexts& texts) {
    const std::string& words = texts.words;
    const int database = GetDatabaseEncoding();
    if (database == PG_UTF8 || database == PG_SQL_ASCII) {
        return cstring_to_text_with_len(words.data(), static_cast<int>(words.size()));
    }
    const char* utf8 = words.c_str();
    std::size_t size = words.size();
    if (!HoldsNoBreakSpace()) {
        auto* spaced = static_cast<char*>(palloc(size + 1));
        std::size_t out = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (words[i] == '\xC2' && i + 1 < size && words[i + 1] == '\xA0') {
                spaced[out++] = ' ';
                ++i;
            } else {
                spaced[out++] = words[i];
            }
        }
        spaced[out] = '\0';
        utf8 = spaced;
        size = out;
    }
    return cstring_to_text(pg_any_to_server(utf8, static_cast<int>(size), PG_UTF8));
}

// The functions are STRICT, so the server never passes them a NULL; but the
// extension's owner owns them too (so that ALTER EXTENSION SET SCHEMA works
// for a database owner who installed them as a trusted extension) and may
// declare one CALLED ON NULL INPUT. A NULL then still gives NULL, as STRICT
// would, and never reaches a PG_GETARG.
bool AnyArgumentIsNull(FunctionCallInfo fcinfo) {
    for (int i = 0; i < PG_NARGS(); ++i) {
        if (PG_ARGISNULL(i)) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

// nds_words(amount numeric, style text DEFAULT 'plain') RETURNS text
//
// The amount as entered, rounded to kopecks as a decimal number: halves away
// from zero, so 1180.005 is 1180.01. The calculator's binary reading would
// give 1180.00, which nobody who typed a numeric expects.
Datum nds_words(PG_FUNCTION_ARGS) {
    if (AnyArgumentIsNull(fcinfo)) {
        PG_RETURN_NULL();
    }
    const nds::Style style = StyleArg(fcinfo, 1);
    RunOnAmount(fcinfo, [style](std::string_view amount) { return RunWords(amount, style); });
    PG_RETURN_TEXT_P(TextOf(result.gross));
}

// nds_vat(amount numeric, rate integer DEFAULT 18, direction text DEFAULT
// 'gross', rounding text DEFAULT 'auto') RETURNS numeric
Datum nds_vat(PG_FUNCTION_ARGS) {
    if (AnyArgumentIsNull(fcinfo)) {
        PG_RETURN_NULL();
    }
    nds::Options options;
    options.rate = RateArg(fcinfo, 1);
    options.direction = DirectionArg(fcinfo, 2);
    options.rounding = RoundingArg(fcinfo, 3);
    CalculateArg(fcinfo, options);
    PG_RETURN_DATUM(NumericOf(result.vat));
}

// nds_calculate(amount numeric, rate integer DEFAULT 18, direction text
// DEFAULT 'gross', rounding text DEFAULT 'auto', style text DEFAULT 'plain',
// OUT gross numeric, OUT net numeric, OUT vat numeric, OUT gross_words text,
// OUT net_words text, OUT vat_words text)
Datum nds_calculate(PG_FUNCTION_ARGS) {
    if (AnyArgumentIsNull(fcinfo)) {
        PG_RETURN_NULL();
    }
    // The row type is built once per query, in the memory of the call site.
    auto* desc = static_cast<TupleDesc>(fcinfo->flinfo->fn_extra);
    if (desc == nullptr) {
        TupleDesc found = nullptr;
        if (get_call_result_type(fcinfo, nullptr, &found) != TYPEFUNC_COMPOSITE) {
            ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                            errmsg("nds_calculate must be called where a row is accepted")));
        }
        const MemoryContext old = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);
        desc = BlessTupleDesc(CreateTupleDescCopy(found));
        MemoryContextSwitchTo(old);
        fcinfo->flinfo->fn_extra = desc;
    }

    nds::Options options;
    options.rate = RateArg(fcinfo, 1);
    options.direction = DirectionArg(fcinfo, 2);
    options.rounding = RoundingArg(fcinfo, 3);
    options.style = StyleArg(fcinfo, 4);
    CalculateArg(fcinfo, options);

    Datum values[6] = {
        NumericOf(result.gross),
        NumericOf(result.net),
        NumericOf(result.vat),
        PointerGetDatum(TextOf(result.gross)),
        PointerGetDatum(TextOf(result.net)),
        PointerGetDatum(TextOf(result.vat)),
    };
    bool nulls[6] = {};
    PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(desc, values, nulls)));
}

}  // extern "C"
