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

// The library writes UTF-8; a database in another encoding (WIN1251, KOI8-R)
// gets its own bytes, and one that cannot hold Cyrillic refuses them with the
// server's conversion error instead of storing mojibake.
const char* ToServerEncoding(const char* utf8, std::size_t size) {
    if (GetDatabaseEncoding() == PG_UTF8) {
        return utf8;
    }
    return pg_any_to_server(utf8, static_cast<int>(size), PG_UTF8);
}

[[noreturn]] void ReportFailure(Outcome outcome) {
    if (outcome == Outcome::Failed) {
        const bool range =
            result.error == nds::Error::InvalidOp || result.error == nds::Error::Overflow;
        const char* message = ToServerEncoding(result.message.c_str(), result.message.size());
        ereport(ERROR, (errcode(range ? ERRCODE_NUMERIC_VALUE_OUT_OF_RANGE
                                      : ERRCODE_INVALID_TEXT_REPRESENTATION),
                        errmsg("%s", message)));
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

text* TextOf(const nds::AmountTexts& texts) {
    const std::string& words = texts.words;
    const char* converted = ToServerEncoding(words.data(), words.size());
    return converted == words.data()
               ? cstring_to_text_with_len(words.data(), static_cast<int>(words.size()))
               : cstring_to_text(converted);
}

}  // namespace

extern "C" {

// nds_words(amount numeric, style text DEFAULT 'plain') RETURNS text
//
// The amount as entered, rounded to kopecks as a decimal number: halves away
// from zero, so 1180.005 is 1180.01. The calculator's binary reading would
// give 1180.00, which nobody who typed a numeric expects.
Datum nds_words(PG_FUNCTION_ARGS) {
    const nds::Style style = StyleArg(fcinfo, 1);
    RunOnAmount(fcinfo, [style](std::string_view amount) { return RunWords(amount, style); });
    PG_RETURN_TEXT_P(TextOf(result.gross));
}

// nds_vat(amount numeric, rate integer DEFAULT 18, direction text DEFAULT
// 'gross', rounding text DEFAULT 'auto') RETURNS numeric
Datum nds_vat(PG_FUNCTION_ARGS) {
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
