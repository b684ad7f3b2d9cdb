// The SQL functions of the PostgreSQL extension nds: nds_words, nds_vat and
// nds_calculate over the library's calculation.
//
// Two worlds meet here and must not mix. The server reports errors by
// longjmp (ereport), which skips C++ destructors; the library reports them by
// C++ exceptions, which the server's C frames cannot unwind. So the C++ work
// happens in RunCalculation, RunWords and RunRefusal alone: noexcept,
// catching everything, and leaving their texts in a Result of static
// storage, which no longjmp can leak. (The readers of the option words
// allocate and throw nothing, and are called directly.) The functions that
// the server calls hold nothing but trivially destructible locals, and call
// ereport and palloc only outside those three.

#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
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

// Runs a piece of the library's work, turning whatever it throws into an
// outcome: no C++ exception may unwind through the server's frames.
template <typename Work>
Outcome Guarded(Work work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return Outcome::OutOfMemory;
    } catch (const std::exception& e) {
        return Fail(e.what());
    } catch (...) {
        return Fail("unknown exception");
    }
}

Outcome RunCalculation(std::string_view amount, const nds::Options& options) noexcept {
    return Guarded([&] {
        nds::Calculate(amount, options, result);
        return result.ok() ? Outcome::Done : Outcome::Failed;
    });
}

// The words of the amount alone, into result.gross.words: the library's
// words of a typed amount, which are Calculate's gross words at half-up and
// rate 0, without the figures and the two other amounts, which would cost
// twice as much again.
Outcome RunWords(std::string_view amount, const nds::Options& options) noexcept {
    return Guarded([&] {
        result.error = nds::SpellAmount(amount, options, result.gross.words);
        if (result.error != nds::Error::None) {
            result.message.assign(nds::Message(result.error));
            return Outcome::Failed;
        }
        return Outcome::Done;
    });
}

// The library's refusal of a word, into result.message.
Outcome RunRefusal(const nds::WordOption& option, std::string_view word) noexcept {
    return Guarded([&] {
        result.message = nds::WordRefusal(option, word);
        return Outcome::Done;
    });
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
// library's English message instead, under the same SQLSTATE.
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
        const std::string_view english = nds::EnglishMessage(result.error);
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

// The name of an option's argument: the library's, but for the case, whose
// name is a reserved word in SQL.
std::string_view SqlName(const nds::WordOption& option) {
    return option.name == "case" ? std::string_view("grammatical_case") : option.name;
}

// A misspelt word is refused, never taken for the default, with the
// library's refusal, which lists the words as every other front end does.
// The word is quoted in the database's encoding, as it came: the rest of the
// refusal is ASCII, which every server encoding shares.
[[noreturn]] void RefuseWord(const nds::WordOption& option, std::string_view word) {
    const Outcome outcome = RunRefusal(option, word);
    if (outcome != Outcome::Done) {
        ReportFailure(outcome);
    }
    const std::string_view name = SqlName(option);
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("invalid %.*s: %s", static_cast<int>(name.size()), name.data(),
                           result.message.c_str())));
    pg_unreachable();
}

// Reads the text argument at position n into its field of options by the
// library's reader of the option, which matches ignoring case and the spaces
// around. Its Russian words (the cases) are UTF-8 there, and the text is in
// the database's encoding, so it is converted first; the readers allocate
// and throw nothing.
void ReadWordArg(FunctionCallInfo fcinfo, int n, const nds::WordOption& option,
                 nds::Options& options) {
    const std::string_view given = TextArg(fcinfo, n);
    const int size = static_cast<int>(given.size());
    const char* utf8 = pg_server_to_any(given.data(), size, PG_UTF8);
    // Unconverted (a UTF8 or SQL_ASCII database) it is the text itself,
    // which ends in no NUL; converted, a NUL-terminated copy.
    const std::string_view word =
        utf8 == given.data() ? given : std::string_view(utf8, std::strlen(utf8));
    const bool read = option.read(word, options);
    if (utf8 != given.data()) {
        pfree(const_cast<char*>(utf8));
    }
    if (!read) {
        RefuseWord(option, given);
    }
}

const nds::WordOption& OptionNamed(std::string_view name) {
    if (const nds::WordOption* option = nds::FindWordOption(name)) {
        return *option;
    }
    ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                    errmsg("internal error in the nds calculation: no option %.*s",
                           static_cast<int>(name.size()), name.data())));
    pg_unreachable();
}

// The words options of each function, by the library's names, in the order
// of its SQL arguments after the amount (and the rate).
constexpr std::size_t MostWords = 6;
constexpr std::array<std::string_view, 4> WordsOptions{"style", "currency", "case", "fraction"};
constexpr std::array<std::string_view, 2> VatOptions{"direction", "rounding"};
constexpr std::array<std::string_view, MostWords> CalculateOptions{
    "direction", "rounding", "style", "currency", "case", "fraction"};

// What a call site keeps from one row to the next, in the memory of the call
// (fn_mcxt, as long as the query): a query passes the same words in every
// row, constants mostly, and reading them again for each row made nds_words
// half as slow again as the words alone. Trivially destructible, and zeroed
// when allocated: no word known, nds_calculate's row type not yet built.
// known is no mere size != 0: the empty word is refused, not cached.
struct CallSite {
    TupleDesc rowType;
    const nds::WordOption* options[MostWords];
    nds::Options read;  // the fields that the known words gave
    struct {
        bool known;  // bytes are the last word, which read gives
        int size;
        // The longest word, "именительный" with a few spaces around, fits;
        // a longer one is read in every row.
        char bytes[40];
    } words[MostWords];
};

template <std::size_t N>
CallSite& CallSiteOf(FunctionCallInfo fcinfo, const std::array<std::string_view, N>& names) {
    static_assert(N <= MostWords);
    auto* site = static_cast<CallSite*>(fcinfo->flinfo->fn_extra);
    if (site == nullptr) {
        site = static_cast<CallSite*>(
            MemoryContextAllocZero(fcinfo->flinfo->fn_mcxt, sizeof(CallSite)));
        site->read = nds::Options{};
        for (std::size_t i = 0; i < N; ++i) {
            site->options[i] = &OptionNamed(names[i]);
        }
        fcinfo->flinfo->fn_extra = site;
    }
    return *site;
}

// The options of the words arguments from position first on: a word that
// is the last row's again is not read again. A database that stays at an
// older version of the extension while this module is installed declares
// fewer of them (nds_words(numeric, text) in 1.1): the ones that its
// declaration leaves out keep their defaults, which are what that version
// answers.
template <std::size_t N>
nds::Options ReadWordArgs(FunctionCallInfo fcinfo, int first,
                          const std::array<std::string_view, N>& names) {
    CallSite& site = CallSiteOf(fcinfo, names);
    for (std::size_t i = 0; i < N; ++i) {
        const int n = first + static_cast<int>(i);
        if (n >= PG_NARGS()) {
            break;
        }
        auto& word = site.words[i];
        const std::string_view given = TextArg(fcinfo, n);
        if (word.known &&
            given == std::string_view(word.bytes, static_cast<std::size_t>(word.size))) {
            continue;
        }
        word.known = false;
        ReadWordArg(fcinfo, n, *site.options[i], site.read);
        if (given.size() <= sizeof word.bytes) {
            std::memcpy(word.bytes, given.data(), given.size());
            word.size = static_cast<int>(given.size());
            word.known = true;
        }
    }
    return site.read;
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

// nds_words(amount numeric, style text DEFAULT 'plain', currency text
// DEFAULT 'RUB', grammatical_case text DEFAULT 'nominative', fraction text
// DEFAULT 'digits') RETURNS text; 1.0 and 1.1 declare the amount and the style.
//
// The amount as entered, rounded to kopecks as a decimal number: halves away
// from zero, so 1180.005 is 1180.01. The calculator's binary reading would
// give 1180.00, which nobody who typed a numeric expects.
Datum nds_words(PG_FUNCTION_ARGS) {
    if (AnyArgumentIsNull(fcinfo)) {
        PG_RETURN_NULL();
    }
    nds::Options options = ReadWordArgs(fcinfo, 1, WordsOptions);
    options.decimalSeparator = ',';
    RunOnAmount(fcinfo, [&options](std::string_view amount) { return RunWords(amount, options); });
    PG_RETURN_TEXT_P(TextOf(result.gross));
}

// nds_vat(amount numeric, rate integer DEFAULT 18, direction text DEFAULT
// 'gross', rounding text DEFAULT 'auto') RETURNS numeric
Datum nds_vat(PG_FUNCTION_ARGS) {
    if (AnyArgumentIsNull(fcinfo)) {
        PG_RETURN_NULL();
    }
    const int rate = RateArg(fcinfo, 1);
    nds::Options options = ReadWordArgs(fcinfo, 2, VatOptions);
    options.rate = rate;
    CalculateArg(fcinfo, options);
    PG_RETURN_DATUM(NumericOf(result.vat));
}

// nds_calculate(amount numeric, rate integer DEFAULT 18, direction text
// DEFAULT 'gross', rounding text DEFAULT 'auto', style text DEFAULT 'plain',
// currency text DEFAULT 'RUB', grammatical_case text DEFAULT 'nominative',
// fraction text DEFAULT 'digits', OUT gross numeric, OUT net numeric, OUT
// vat numeric, OUT gross_words text, OUT net_words text, OUT vat_words text);
// 1.0 and 1.1 declare the first five.
Datum nds_calculate(PG_FUNCTION_ARGS) {
    if (AnyArgumentIsNull(fcinfo)) {
        PG_RETURN_NULL();
    }
    const int rate = RateArg(fcinfo, 1);
    nds::Options options = ReadWordArgs(fcinfo, 2, CalculateOptions);
    options.rate = rate;
    // The row type is built once per query, in the memory of the call site.
    CallSite& site = CallSiteOf(fcinfo, CalculateOptions);
    if (site.rowType == nullptr) {
        TupleDesc found = nullptr;
        if (get_call_result_type(fcinfo, nullptr, &found) != TYPEFUNC_COMPOSITE) {
            ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                            errmsg("nds_calculate must be called where a row is accepted")));
        }
        const MemoryContext old = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);
        site.rowType = BlessTupleDesc(CreateTupleDescCopy(found));
        MemoryContextSwitchTo(old);
    }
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
    PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(site.rowType, values, nulls)));
}

}  // extern "C"
