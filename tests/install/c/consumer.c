/* A C program of someone else's, built as C99 against the installed nds and
   its C interface only. Runs the shared table of cases (as c_consume.sh
   writes it: one case a line, tab-separated) through nds_calculate, checks
   the failures and the options that the calculation refuses, the cutting of
   the words into a short buffer, and that NDS_TEXT_SIZE holds the longest
   line there is; then the same for the words options (currency, case,
   kopecks in words) and NDS_WORDS_SIZE. Prints the number of cases it ran; exits 1 on any fault.
   Usage: consumer CASES.tsv */
#include <nds/c.h>
#include <nds/version.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef NDS_EXPECTED_VERSION
#error "build with -DNDS_EXPECTED_VERSION=\"<the version that was installed>\""
#endif

static int failures = 0;

static void fail(const char* what, const char* detail) {
    fprintf(stderr, "FAIL: %s: %s\n", what, detail);
    ++failures;
}

static void expect_text(const char* what, const char* got, const char* expected) {
    if (strcmp(got, expected) != 0) {
        fprintf(stderr, "FAIL: %s: \"%s\", expected \"%s\"\n", what, got, expected);
        ++failures;
    }
}

static void expect_integer(const char* what, long long got, long long expected) {
    if (got != expected) {
        fprintf(stderr, "FAIL: %s: %lld, expected %lld\n", what, got, expected);
        ++failures;
    }
}

/* --- The shared table ------------------------------------------------------ */

/* name, input, direction, rate, rounding, style, then number, words, rubles
   and kopecks of the gross amount, the net amount and the VAT. */
enum { FIELDS = 18, LINE_SIZE = 8192 };

static int word_index(const char* word, const char* const* words, int count) {
    int i;
    for (i = 0; i < count; ++i) {
        if (strcmp(word, words[i]) == 0) {
            return i;
        }
    }
    return -1;
}

/* Splits line at its tabs, in place; returns the number of fields. */
static int split(char* line, char** fields, int most) {
    int count = 0;
    line[strcspn(line, "\r\n")] = '\0';
    for (;;) {
        char* tab = strchr(line, '\t');
        if (count == most) {
            return most + 1;
        }
        fields[count++] = line;
        if (tab == NULL) {
            return count;
        }
        *tab = '\0';
        line = tab + 1;
    }
}

static void expect_amount(const char* name, const char* which, const nds_amount* amount,
                          char* const* expected) {
    char what[256];
    snprintf(what, sizeof what, "%s: %s number", name, which);
    expect_text(what, amount->number, expected[0]);
    snprintf(what, sizeof what, "%s: %s words", name, which);
    expect_text(what, amount->words, expected[1]);
    snprintf(what, sizeof what, "%s: %s rubles", name, which);
    expect_integer(what, amount->rubles, strtoll(expected[2], NULL, 10));
    snprintf(what, sizeof what, "%s: %s kopecks", name, which);
    expect_integer(what, amount->kopecks, strtoll(expected[3], NULL, 10));
}

static void check_result(const char* name, int error, const nds_result* result,
                         char* const* fields) {
    if (error != NDS_OK) {
        fail(name, nds_message(error));
        return;
    }
    expect_amount(name, "gross", &result->gross, fields + 6);
    expect_amount(name, "net", &result->net, fields + 10);
    expect_amount(name, "vat", &result->vat, fields + 14);
}

static void expect_same_amount(const char* what, const nds_words_amount* got,
                               const nds_amount* expected) {
    expect_text(what, got->number, expected->number);
    expect_text(what, got->words, expected->words);
    expect_integer(what, got->rubles, expected->rubles);
    expect_integer(what, got->kopecks, expected->kopecks);
}

/* nds_calculate_words with null words options and with the defaults writes
   what nds_calculate wrote into result. */
static void check_default_words(const char* name, const char* text, size_t length,
                                const nds_options* options, const nds_result* result) {
    static nds_words_result words; /* 5 KB: off the stack */
    nds_words_options defaults;
    char what[256];
    int pass;
    nds_words_options_default(&defaults);
    for (pass = 0; pass < 2; ++pass) {
        const int error =
            nds_calculate_words(text, length, options, pass == 0 ? NULL : &defaults, &words);
        snprintf(what, sizeof what, "%s: nds_calculate_words with %s words options", name,
                 pass == 0 ? "null" : "the default");
        expect_integer(what, error, NDS_OK);
        expect_same_amount(what, &words.gross, &result->gross);
        expect_same_amount(what, &words.net, &result->net);
        expect_same_amount(what, &words.vat, &result->vat);
    }
}

/* Returns the number of cases run, or -1 when the file cannot be read. */
static int run_cases(const char* path) {
    static const char* const directions[] = {"gross", "net"};
    static const char* const roundings[] = {"auto", "calculator", "half-up"};
    static const char* const styles[] = {"plain", "capital", "contract"};
    char line[LINE_SIZE];
    int cases = 0;
    FILE* file = fopen(path, "r");
    if (file == NULL) {
        fail(path, "cannot be read");
        return -1;
    }
    while (fgets(line, sizeof line, file) != NULL) {
        char* fields[FIELDS];
        char padded[LINE_SIZE];
        nds_options options;
        nds_result result;
        size_t length;
        int error;
        if (split(line, fields, FIELDS) != FIELDS) {
            fail("a line of the table has not 18 fields", fields[0]);
            continue;
        }
        nds_options_default(&options);
        options.direction = word_index(fields[2], directions, 2);
        options.rate = atoi(fields[3]);
        options.rounding = word_index(fields[4], roundings, 3);
        options.style = word_index(fields[5], styles, 3);
        options.decimal_separator = ',';
        length = strlen(fields[1]);

        error = nds_calculate(fields[1], length, &options, &result);
        check_result(fields[0], error, &result, fields);
        check_default_words(fields[0], fields[1], length, &options, &result);

        /* The text is length bytes, not a C string: digits after it, which
           would change the amount if they were read, must not be. */
        memcpy(padded, fields[1], length);
        memcpy(padded + length, "999", 4);
        error = nds_calculate(padded, length, &options, &result);
        check_result(fields[0], error, &result, fields);
        ++cases;
    }
    fclose(file);
    return cases;
}

/* --- Failures and refused options ------------------------------------------- */

static int is_empty(const nds_amount* amount) {
    return amount->number[0] == '\0' && amount->words[0] == '\0' && amount->rubles == 0 &&
           amount->kopecks == 0;
}

/* Calculates with a result full of old texts, and checks that a failure
   comes back as the expected code and leaves every field empty. */
static void expect_failure(const char* what, const char* text, size_t length,
                           const nds_options* options, int expected) {
    nds_result result;
    int error;
    if (nds_calculate("1180", 4, NULL, &result) != NDS_OK) {
        fail(what, "1180 does not calculate");
    }
    error = nds_calculate(text, length, options, &result);
    expect_integer(what, error, expected);
    if (!is_empty(&result.gross) || !is_empty(&result.net) || !is_empty(&result.vat)) {
        fail(what, "the failed result keeps texts or amounts");
    }
}

static void check_failures(void) {
    static const struct {
        const char* text;
        int error;
        const char* message;
    } inputs[] = {
        {"", NDS_ERROR_EMPTY, "Введите число!"},
        {"   ", NDS_ERROR_EMPTY, "Введите число!"},
        {"abc", NDS_ERROR_BAD_FORMAT, "Неверный формат входных данных!"},
        {"1e19", NDS_ERROR_INVALID_OP, "Invalid floating point operation."},
        {"1e400", NDS_ERROR_OVERFLOW, "Floating point overflow."},
    };
    nds_options options;
    nds_result result;
    size_t i;
    for (i = 0; i < sizeof inputs / sizeof inputs[0]; ++i) {
        expect_failure(inputs[i].text, inputs[i].text, strlen(inputs[i].text), NULL,
                       inputs[i].error);
        expect_text("the message", nds_message(inputs[i].error), inputs[i].message);
    }
    expect_text("the message of NDS_OK", nds_message(NDS_OK), "");

    /* Null options are the defaults: 18 % from the gross amount, ".". */
    if (nds_calculate("1180", 4, NULL, &result) == NDS_OK) {
        expect_text("the defaults' net amount", result.net.number, "1000.00");
        expect_text("the defaults' VAT", result.vat.words, "сто восемьдесят рублей 00 копеек");
    } else {
        fail("1180 with the defaults", "failed");
    }

#define REFUSED(what, field, value)                                      \
    do {                                                                 \
        nds_options_default(&options);                                   \
        options.field = value;                                           \
        expect_failure(what, "1180", 4, &options, NDS_ERROR_BAD_OPTION); \
    } while (0)
    REFUSED("rate -1", rate, -1);
    REFUSED("rate 101", rate, 101);
    REFUSED("direction 2", direction, 2);
    REFUSED("rounding 3", rounding, 3);
    REFUSED("style -1", style, -1);
    REFUSED("style 3", style, 3);
    REFUSED("the separator 7", decimal_separator, '7');
#undef REFUSED
    expect_failure("a null text of one byte", NULL, 1, NULL, NDS_ERROR_BAD_OPTION);
    /* A length beyond the limit is refused from the length alone: the four
       bytes of the text are all there is, and reading on would be caught by
       the sanitizer build. */
    expect_failure("a length of NDS_MAX_TEXT_LENGTH + 1", "1180", (size_t)NDS_MAX_TEXT_LENGTH + 1,
                   NULL, NDS_ERROR_BAD_OPTION);
    expect_failure("a length of SIZE_MAX / 4", "1180", SIZE_MAX / 4, NULL, NDS_ERROR_BAD_OPTION);
    expect_failure("a length of SIZE_MAX", "1180", SIZE_MAX, NULL, NDS_ERROR_BAD_OPTION);
    expect_integer("a null result", nds_calculate("1180", 4, NULL, NULL), NDS_ERROR_BAD_OPTION);
}

/* --- The words into a caller's buffer --------------------------------------- */

typedef size_t (*writer)(char* buffer, size_t size);

/* A line with one-byte characters, no-break spaces and Cyrillic letters. */
static size_t contract_1180(char* buffer, size_t size) {
    return nds_amount_in_words(1180, 0, NDS_STYLE_CONTRACT, ',', buffer, size);
}

static size_t minus_21001(char* buffer, size_t size) {
    return nds_number_in_words(-21001, buffer, size);
}

/* The length of the UTF-8 character that starts with byte. */
static size_t character_length(unsigned char byte) {
    return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

enum { UNWRITTEN = 0xFF, BUFFER_SIZE = 1024 }; /* 0xFF is never a byte of UTF-8 */

/* For every size from 0 to one beyond the whole line: the whole length comes
   back, the buffer holds the longest start of the line that fits with its
   NUL and ends on a whole character, and nothing beyond size is written. */
static void check_buffers(const char* what, writer write, const char* expected) {
    const size_t length = strlen(expected);
    unsigned char buffer[BUFFER_SIZE];
    char detail[256];
    size_t size;
    if (length + 2 > sizeof buffer) {
        fail(what, "the line is longer than the test's buffer");
        return;
    }
    expect_integer(what, (long long)write(NULL, 0), (long long)length);
    for (size = 0; size <= length + 1; ++size) {
        size_t kept, i;
        memset(buffer, UNWRITTEN, sizeof buffer);
        snprintf(detail, sizeof detail, "%s into %zu bytes", what, size);
        expect_integer(detail, (long long)write((char*)buffer, size), (long long)length);
        for (i = size; i < sizeof buffer; ++i) {
            if (buffer[i] != UNWRITTEN) {
                fail(detail, "writes beyond the buffer's size");
                break;
            }
        }
        if (size == 0) {
            continue;
        }
        for (kept = 0; kept < size && buffer[kept] != '\0'; ++kept) {
        }
        if (kept == size) {
            fail(detail, "is not NUL-terminated");
            continue;
        }
        if (memcmp(buffer, expected, kept) != 0) {
            fail(detail, "is not the start of the line");
        } else if (kept < length &&
                   (((unsigned char)expected[kept] & 0xC0) == 0x80 ||
                    kept + character_length((unsigned char)expected[kept]) < size)) {
            fail(detail, "is not cut after the last whole character that fits");
        }
    }
}

/* The amounts that nds_amount_in_words spells: kopecks from -99 to 99 with
   the sign of the rubles, or the amount's own sign when the rubles are 0. */
static void check_spelled_amounts(void) {
    static const struct {
        int64_t rubles, kopecks;
        const char* line; /* NULL: refused */
    } amounts[] = {
        {0, 99, "ноль рублей 99 копеек"},
        {0, -99, "минус ноль рублей 99 копеек"},
        {0, -25, "минус ноль рублей 25 копеек"},
        {-5, -25, "минус пять рублей 25 копеек"},
        {-5, 0, "минус пять рублей 00 копеек"},
        {0, 100, NULL},
        {0, 150, NULL},
        {0, -100, NULL},
        {5, -25, NULL},
        {-5, 25, NULL},
        {0, 4294967297LL, NULL}, /* 1 in its low 32 bits */
        {1, INT64_MIN, NULL},
        {INT64_MIN, INT64_MAX, NULL},
    };
    unsigned char buffer[NDS_TEXT_SIZE];
    size_t i;
    for (i = 0; i < sizeof amounts / sizeof amounts[0]; ++i) {
        char what[96];
        size_t length;
        snprintf(what, sizeof what, "the words of %lld rubles and %lld kopecks",
                 (long long)amounts[i].rubles, (long long)amounts[i].kopecks);
        memset(buffer, UNWRITTEN, sizeof buffer);
        length = nds_amount_in_words(amounts[i].rubles, amounts[i].kopecks, NDS_STYLE_CONTRACT, ',',
                                     (char*)buffer, sizeof buffer);
        if (amounts[i].line == NULL) {
            expect_integer(what, (long long)length, 0);
            if (buffer[0] != UNWRITTEN) {
                fail(what, "is refused but writes into the buffer");
            }
            continue;
        }
        nds_amount_in_words(amounts[i].rubles, amounts[i].kopecks, NDS_STYLE_PLAIN, ',',
                            (char*)buffer, sizeof buffer);
        expect_text(what, (const char*)buffer, amounts[i].line);
    }
}

static void check_words(void) {
    unsigned char buffer[64];
    check_buffers("the contract line of 1180", contract_1180,
                  "1\xC2\xA0"
                  "180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек");
    check_buffers("the words of -21001", minus_21001, "минус двадцать одна тысяча один");

    /* Refused: nothing written, 0 returned. */
    memset(buffer, UNWRITTEN, sizeof buffer);
    expect_integer("style 3",
                   (long long)nds_amount_in_words(1, 0, 3, ',', (char*)buffer, sizeof buffer), 0);
    expect_integer(
        "the separator 7",
        (long long)nds_amount_in_words(1, 0, NDS_STYLE_PLAIN, '7', (char*)buffer, sizeof buffer),
        0);
    if (buffer[0] != UNWRITTEN) {
        fail("a refused line", "writes into the buffer");
    }
    check_spelled_amounts();
}

/* --- The words options ---------------------------------------------------- */

static const char* const currency_codes[] = {"RUB", "USD", "EUR", "CNY", "BYN", "KZT", "UAH",
                                             "GBP", "CHF", "TRY", "INR", "AMD", "AED"};
static const char* const case_names[] = {"nominative", "genitive",     "dative",
                                         "accusative", "instrumental", "prepositional"};
static const char* const fraction_names[] = {"digits", "words"};
enum { CURRENCIES = 13, CASES = 6 };

static nds_words_options words_options(int currency, int grammatical_case, int fraction) {
    nds_words_options words;
    nds_words_options_default(&words);
    words.currency = currency;
    words.grammatical_case = grammatical_case;
    words.fraction = fraction;
    return words;
}

/* Calculates into a result full of old texts and checks that the failure
   comes back as NDS_ERROR_BAD_OPTION with every field emptied. */
static void expect_words_refused(const char* what, const nds_options* options,
                                 const nds_words_options* words) {
    static nds_words_result result;
    if (nds_calculate_words("1180", 4, NULL, NULL, &result) != NDS_OK) {
        fail(what, "1180 does not calculate");
    }
    expect_integer(what, nds_calculate_words("1180", 4, options, words, &result),
                   NDS_ERROR_BAD_OPTION);
    if (result.gross.number[0] != '\0' || result.gross.words[0] != '\0' ||
        result.net.words[0] != '\0' || result.vat.words[0] != '\0' || result.gross.rubles != 0 ||
        result.vat.kopecks != 0) {
        fail(what, "the refused result keeps texts or amounts");
    }
}

/* Spells an amount with words options into a buffer and compares it with
   line; a null line means refused: 0 returned and nothing written. */
static void expect_words_line(const char* what, int64_t rubles, int64_t kopecks, int style,
                              char separator, const nds_words_options* words, const char* line) {
    unsigned char buffer[NDS_WORDS_SIZE];
    size_t length;
    memset(buffer, UNWRITTEN, sizeof buffer);
    length = nds_amount_in_words_ex(rubles, kopecks, style, separator, words, (char*)buffer,
                                    sizeof buffer);
    if (line == NULL) {
        expect_integer(what, (long long)length, 0);
        if (buffer[0] != UNWRITTEN) {
            fail(what, "is refused but writes into the buffer");
        }
        return;
    }
    expect_text(what, (const char*)buffer, line);
    expect_integer(what, (long long)length, (long long)strlen(line));
}

static size_t contract_usd_instrumental(char* buffer, size_t size) {
    const nds_words_options words =
        words_options(NDS_CURRENCY_USD, NDS_CASE_INSTRUMENTAL, NDS_FRACTION_WORDS);
    return nds_amount_in_words_ex(1180, 5, NDS_STYLE_CONTRACT, ',', &words, buffer, size);
}

static size_t twenty_one_genitive_feminine(char* buffer, size_t size) {
    return nds_number_in_words_ex(21, NDS_CASE_GENITIVE, NDS_GENDER_FEMININE, buffer, size);
}

static void check_words_options(void) {
    static const struct {
        int64_t rubles, kopecks;
        int style, currency, grammatical_case, fraction;
        const char* line;
    } lines[] = {
        {125801, 50, NDS_STYLE_PLAIN, NDS_CURRENCY_RUB, NDS_CASE_GENITIVE, NDS_FRACTION_DIGITS,
         "ста двадцати пяти тысяч восьмисот одного рубля 50 копеек"},
        {125801, 50, NDS_STYLE_PLAIN, NDS_CURRENCY_RUB, NDS_CASE_INSTRUMENTAL, NDS_FRACTION_DIGITS,
         "ста двадцатью пятью тысячами восемьюстами одним рублем 50 копейками"},
        {1180, 0, NDS_STYLE_PLAIN, NDS_CURRENCY_RUB, NDS_CASE_ACCUSATIVE, NDS_FRACTION_DIGITS,
         "одну тысячу сто восемьдесят рублей 00 копеек"},
        {1180, 5, NDS_STYLE_CONTRACT, NDS_CURRENCY_RUB, NDS_CASE_NOMINATIVE, NDS_FRACTION_WORDS,
         "1\xC2\xA0"
         "180,05 (Одна тысяча сто восемьдесят) рублей пять копеек"},
        {1180, 0, NDS_STYLE_CONTRACT, NDS_CURRENCY_USD, NDS_CASE_GENITIVE, NDS_FRACTION_DIGITS,
         "1\xC2\xA0"
         "180,00 (Одной тысячи ста восьмидесяти) долларов США 00 центов"},
        {1000000, 0, NDS_STYLE_PLAIN, NDS_CURRENCY_RUB, NDS_CASE_DATIVE, NDS_FRACTION_DIGITS,
         "одному миллиону рублей 00 копеек"},
        {21, 1, NDS_STYLE_PLAIN, NDS_CURRENCY_RUB, NDS_CASE_GENITIVE, NDS_FRACTION_DIGITS,
         "двадцати одного рубля 01 копейки"},
        {5000000, 0, NDS_STYLE_CAPITAL, NDS_CURRENCY_RUB, NDS_CASE_GENITIVE, NDS_FRACTION_DIGITS,
         "Пяти миллионов рублей 00 копеек"},
        {0, 0, NDS_STYLE_PLAIN, NDS_CURRENCY_RUB, NDS_CASE_NOMINATIVE, NDS_FRACTION_WORDS,
         "ноль рублей ноль копеек"},
        {1, 1, NDS_STYLE_PLAIN, NDS_CURRENCY_UAH, NDS_CASE_NOMINATIVE, NDS_FRACTION_WORDS,
         "одна гривна одна копейка"},
        {21000, 0, NDS_STYLE_PLAIN, NDS_CURRENCY_UAH, NDS_CASE_NOMINATIVE, NDS_FRACTION_DIGITS,
         "двадцать одна тысяча гривен 00 копеек"},
        {-2, -2, NDS_STYLE_PLAIN, NDS_CURRENCY_EUR, NDS_CASE_NOMINATIVE, NDS_FRACTION_WORDS,
         "минус два евро два евроцента"},
        {0, -5, NDS_STYLE_CONTRACT, NDS_CURRENCY_RUB, NDS_CASE_GENITIVE, NDS_FRACTION_DIGITS,
         "-0,05 (Минус ноля) рублей 05 копеек"},
        /* Refused: kopecks of the other sign, out of range, a style or a
           separator out of range. */
        {5, -25, NDS_STYLE_PLAIN, NDS_CURRENCY_USD, NDS_CASE_GENITIVE, NDS_FRACTION_DIGITS, NULL},
        {0, 100, NDS_STYLE_PLAIN, NDS_CURRENCY_USD, NDS_CASE_GENITIVE, NDS_FRACTION_WORDS, NULL},
        {1, 0, 3, NDS_CURRENCY_USD, NDS_CASE_GENITIVE, NDS_FRACTION_DIGITS, NULL},
        {1, 0, -1, NDS_CURRENCY_RUB, NDS_CASE_DATIVE, NDS_FRACTION_DIGITS, NULL},
    };
    static const struct {
        int64_t value;
        int grammatical_case, gender;
        const char* words; /* NULL: refused */
    } numbers[] = {
        {10, NDS_CASE_GENITIVE, NDS_GENDER_MASCULINE, "десяти"},
        {21, NDS_CASE_GENITIVE, NDS_GENDER_FEMININE, "двадцати одной"},
        {2, NDS_CASE_NOMINATIVE, NDS_GENDER_FEMININE, "две"},
        {1, NDS_CASE_NOMINATIVE, NDS_GENDER_NEUTER, "одно"},
        {1, NDS_CASE_ACCUSATIVE, NDS_GENDER_FEMININE, "одну"},
        {-21001, NDS_CASE_NOMINATIVE, NDS_GENDER_MASCULINE, "минус двадцать одна тысяча один"},
        {0, NDS_CASE_INSTRUMENTAL, NDS_GENDER_MASCULINE, "нолем"},
        {8, NDS_CASE_INSTRUMENTAL, NDS_GENDER_MASCULINE, "восемью"},
        {1000000, NDS_CASE_DATIVE, NDS_GENDER_MASCULINE, "одному миллиону"},
        {1, -1, NDS_GENDER_MASCULINE, NULL},
        {1, 6, NDS_GENDER_MASCULINE, NULL},
        {1, NDS_CASE_NOMINATIVE, -1, NULL},
        {1, NDS_CASE_NOMINATIVE, 3, NULL},
    };
    static const struct {
        const char* what;
        int currency, grammatical_case, fraction, reserved;
    } refused[] = {
        {"currency -1", -1, NDS_CASE_NOMINATIVE, NDS_FRACTION_DIGITS, 0},
        {"currency 13", 13, NDS_CASE_NOMINATIVE, NDS_FRACTION_DIGITS, 0},
        {"case -1", NDS_CURRENCY_USD, -1, NDS_FRACTION_DIGITS, 0},
        {"case 6", NDS_CURRENCY_USD, 6, NDS_FRACTION_DIGITS, 0},
        {"fraction -1", NDS_CURRENCY_RUB, NDS_CASE_NOMINATIVE, -1, 0},
        {"fraction 2", NDS_CURRENCY_RUB, NDS_CASE_GENITIVE, 2, 0},
        {"reserved 1", NDS_CURRENCY_RUB, NDS_CASE_NOMINATIVE, NDS_FRACTION_DIGITS, 1},
    };
    static nds_words_result result;
    unsigned char buffer[64];
    nds_words_options words, defaults;
    nds_options options;
    char what[160];
    size_t i;

    nds_words_options_default(NULL); /* nothing to set, no crash */
    nds_words_options_default(&defaults);
    expect_integer("the default words options' size", (long long)defaults.size,
                   (long long)sizeof defaults);
    for (i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
        words = words_options(lines[i].currency, lines[i].grammatical_case, lines[i].fraction);
        snprintf(what, sizeof what, "%lld,%02lld %s %s %s style %d", (long long)lines[i].rubles,
                 (long long)lines[i].kopecks, currency_codes[lines[i].currency],
                 case_names[lines[i].grammatical_case], fraction_names[lines[i].fraction],
                 lines[i].style);
        expect_words_line(what, lines[i].rubles, lines[i].kopecks, lines[i].style, ',', &words,
                          lines[i].line);
    }
    /* The separator is refused in every style, as nds_amount_in_words
       refuses it; null words options are the defaults. */
    words = words_options(NDS_CURRENCY_USD, NDS_CASE_GENITIVE, NDS_FRACTION_DIGITS);
    expect_words_line("the separator 7", 1, 0, NDS_STYLE_PLAIN, '7', &words, NULL);
    expect_words_line("the separator space", 1, 0, NDS_STYLE_CONTRACT, ' ', &defaults, NULL);
    expect_words_line("null words options", 1180, 0, NDS_STYLE_CAPITAL, ',', NULL,
                      "Одна тысяча сто восемьдесят рублей 00 копеек");

    for (i = 0; i < sizeof numbers / sizeof numbers[0]; ++i) {
        size_t length;
        snprintf(what, sizeof what, "the words of %lld, case %d, gender %d",
                 (long long)numbers[i].value, numbers[i].grammatical_case, numbers[i].gender);
        memset(buffer, UNWRITTEN, sizeof buffer);
        length = nds_number_in_words_ex(numbers[i].value, numbers[i].grammatical_case,
                                        numbers[i].gender, (char*)buffer, sizeof buffer);
        if (numbers[i].words == NULL) {
            expect_integer(what, (long long)length, 0);
            if (buffer[0] != UNWRITTEN) {
                fail(what, "is refused but writes into the buffer");
            }
        } else {
            expect_text(what, (const char*)buffer, numbers[i].words);
            expect_integer(what, (long long)length, (long long)strlen(numbers[i].words));
        }
    }

    for (i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
        words =
            words_options(refused[i].currency, refused[i].grammatical_case, refused[i].fraction);
        words.reserved = refused[i].reserved;
        expect_words_line(refused[i].what, 1, 0, NDS_STYLE_PLAIN, ',', &words, NULL);
        expect_words_refused(refused[i].what, NULL, &words);
    }
    nds_options_default(&options);
    options.rate = 101;
    expect_words_refused("rate 101 with good words options", &options, &defaults);
    expect_integer("a null words result", nds_calculate_words("1180", 4, NULL, &defaults, NULL),
                   NDS_ERROR_BAD_OPTION);
    expect_integer("a null text of one byte",
                   nds_calculate_words(NULL, 1, NULL, &defaults, &result), NDS_ERROR_BAD_OPTION);
    expect_integer("a length of SIZE_MAX",
                   nds_calculate_words("1180", SIZE_MAX, NULL, &defaults, &result),
                   NDS_ERROR_BAD_OPTION);

    /* The calculation's three lines with the options, and its figures as
       nds_calculate writes them. */
    nds_options_default(&options);
    options.decimal_separator = ',';
    options.style = NDS_STYLE_CONTRACT;
    words = words_options(NDS_CURRENCY_USD, NDS_CASE_GENITIVE, NDS_FRACTION_WORDS);
    if (nds_calculate_words("1180", 4, &options, &words, &result) != NDS_OK) {
        fail("1180 in USD, genitive, words", "does not calculate");
    } else {
        expect_text("its gross number", result.gross.number, "1180,00");
        expect_text("its net words", result.net.words,
                    "1\xC2\xA0"
                    "000,00 (Одной тысячи) долларов США ноля центов");
        expect_text("its VAT words", result.vat.words,
                    "180,00 (Ста восьмидесяти) долларов США ноля центов");
        expect_integer("its VAT rubles", result.vat.rubles, 180);
    }

    check_buffers("the contract line of 1180,05 USD, instrumental, words",
                  contract_usd_instrumental,
                  "1\xC2\xA0"
                  "180,05 (Одной тысячей ста восемьюдесятью) долларами США пятью центами");
    check_buffers("the words of 21, genitive feminine", twenty_one_genitive_feminine,
                  "двадцати одной");
}

/* The size that the words options claim, against what it covers: 21,01 in
   USD, the genitive, kopecks in words, as far as the size reaches. */
static void check_words_sizes(void) {
    /* The options as a later header might have them: 8 bytes more. */
    struct later_options {
        nds_words_options words;
        unsigned char later[8];
    } memory;
    const size_t currency_end = offsetof(nds_words_options, currency) + sizeof(int);
    const size_t case_end = offsetof(nds_words_options, grammatical_case) + sizeof(int);
    const size_t fraction_end = offsetof(nds_words_options, fraction) + sizeof(int);
    const struct {
        const char* what;
        size_t size;
        int reserved, later_byte; /* later_byte: the index set to 1, or -1 */
        const char* line;         /* NULL: refused */
    } sizes[] = {
        {"the whole size", sizeof(nds_words_options), 0, -1,
         "двадцати одного доллара США одного цента"},
        {"a size that covers the currency", currency_end, 0, -1,
         "двадцать один доллар США 01 цент"},
        {"a size that covers the case", case_end, 0, -1, "двадцати одного доллара США 01 цента"},
        {"a size that leaves out reserved, which is not read", fraction_end, 1, -1,
         "двадцати одного доллара США одного цента"},
        {"a later size, its bytes 0", sizeof memory, 0, -1,
         "двадцати одного доллара США одного цента"},
        {"size 0", 0, 0, -1, NULL},
        {"the size of the size alone", sizeof(size_t), 0, -1, NULL},
        {"a size that ends in the currency", currency_end - 1, 0, -1, NULL},
        {"a size that ends in the case", currency_end + 1, 0, -1, NULL},
        {"a size that ends in the fraction", case_end + 2, 0, -1, NULL},
        {"a later size, its last byte 1", sizeof memory, 0, 7, NULL},
        {"one byte more, 1", sizeof(nds_words_options) + 1, 0, 0, NULL},
        {"NDS_WORDS_OPTIONS_MAX_SIZE + 1", NDS_WORDS_OPTIONS_MAX_SIZE + 1, 0, -1, NULL},
        {"SIZE_MAX", SIZE_MAX, 0, -1, NULL},
    };
    static nds_words_result result;
    nds_options options;
    char what[160];
    size_t i;
    nds_options_default(&options);
    options.rate = 0;
    options.decimal_separator = ',';
    for (i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        memset(&memory, 0, sizeof memory);
        memory.words = words_options(NDS_CURRENCY_USD, NDS_CASE_GENITIVE, NDS_FRACTION_WORDS);
        memory.words.size = sizes[i].size;
        memory.words.reserved = sizes[i].reserved;
        if (sizes[i].later_byte >= 0) {
            memory.later[sizes[i].later_byte] = 1;
        }
        snprintf(what, sizeof what, "%s (%zu)", sizes[i].what, sizes[i].size);
        expect_words_line(what, 21, 1, NDS_STYLE_PLAIN, ',', &memory.words, sizes[i].line);
        if (sizes[i].line == NULL) {
            expect_words_refused(what, &options, &memory.words);
        } else if (nds_calculate_words("21,01", 5, &options, &memory.words, &result) != NDS_OK) {
            fail(what, "21,01 does not calculate");
        } else {
            expect_text(what, result.gross.words, sizes[i].line);
        }
    }
}

/* The longest words line of any options, style and amount, found as
   check_longest_line finds the longest default line: group by group, now
   for each currency, case and fraction. The words of the groups from the
   thousands up depend on the case alone (each scale word has its own
   gender); the units group and the currency's noun after it on the
   currency and the case; the kopecks on those and the fraction. The
   amounts that look longest (all 7s and 8s, the largest) are held against
   it too. */
static void check_longest_words_line(void) {
    static const struct {
        int64_t rubles, kopecks;
    } extremes[] = {
        {INT64_MAX, 99},
        {INT64_MAX, 77},
        {-INT64_MAX, -99},
        {-INT64_MAX, -77},
        {-8888888888888888888LL, -77},
        {-8888888888888888888LL, -88},
        {7777777777777777777LL, 77},
        {-7878787878787878787LL, -87},
        {-8777777777777777777LL, -77},
    };
    static const char* const styles[] = {"plain", "capital", "contract"};
    static nds_words_result result;
    int64_t scale[7];
    int64_t groups[CASES][7];
    int64_t units[CURRENCIES][CASES];
    size_t longest = 0;
    int best[4] = {0, 0, 0, 0}; /* currency, case, fraction, style */
    int64_t best_rubles = 0, best_kopecks = 0;
    int place, c, currency, fraction, style, sign;
    int64_t value;
    char text[64], what[192];
    nds_words_options words;
    nds_options options;

    scale[0] = 1;
    for (place = 1; place < 7; ++place) {
        scale[place] = scale[place - 1] * 1000;
    }
    for (c = 0; c < CASES; ++c) {
        for (place = 1; place < 7; ++place) {
            const int64_t last = place == 6 ? 8 : 999;
            size_t length, top = 0;
            groups[c][place] = 1;
            for (value = 1; value <= last; ++value) {
                length = nds_number_in_words_ex(value * scale[place], c, 0, NULL, 0);
                if (length > top) {
                    top = length;
                    groups[c][place] = value;
                }
            }
            if (place == 6 && nds_number_in_words_ex(9 * scale[6], c, 0, NULL, 0) > top) {
                fail(case_names[c], "a top digit of 9 is longer: the search does not hold");
            }
        }
        for (currency = 0; currency < CURRENCIES; ++currency) {
            size_t length, top = 0;
            words = words_options(currency, c, NDS_FRACTION_DIGITS);
            for (value = 1; value < 1000; ++value) {
                length = nds_amount_in_words_ex(value, 0, NDS_STYLE_PLAIN, ',', &words, NULL, 0);
                if (length > top) {
                    top = length;
                    units[currency][c] = value;
                }
            }
        }
    }

    for (currency = 0; currency < CURRENCIES; ++currency) {
        for (c = 0; c < CASES; ++c) {
            for (fraction = 0; fraction < 2; ++fraction) {
                int64_t rubles = 0, kopecks = 0;
                size_t predicted, length, top = 0, most = 0;
                size_t i;
                words = words_options(currency, c, fraction);
                for (value = 0; value < 100; ++value) {
                    length =
                        nds_amount_in_words_ex(1, value, NDS_STYLE_PLAIN, ',', &words, NULL, 0);
                    if (length > top) {
                        top = length;
                        kopecks = value;
                    }
                }
                predicted = nds_amount_in_words_ex(units[currency][c], 0, NDS_STYLE_PLAIN, ',',
                                                   &words, NULL, 0) +
                            top -
                            nds_amount_in_words_ex(1, 0, NDS_STYLE_PLAIN, ',', &words, NULL, 0);
                rubles = units[currency][c];
                for (place = 1; place < 7; ++place) {
                    rubles += groups[c][place] * scale[place];
                    predicted +=
                        nds_number_in_words_ex(groups[c][place] * scale[place], c, 0, NULL, 0) + 1;
                }
                snprintf(what, sizeof what, "%s %s %s: the line of %lld,%02lld",
                         currency_codes[currency], case_names[c], fraction_names[fraction],
                         (long long)rubles, (long long)kopecks);
                expect_integer(what,
                               (long long)nds_amount_in_words_ex(rubles, kopecks, NDS_STYLE_PLAIN,
                                                                 ',', &words, NULL, 0),
                               (long long)predicted);
                for (style = 0; style < 3; ++style) {
                    for (sign = -1; sign <= 1; sign += 2) {
                        length = nds_amount_in_words_ex(sign * rubles, sign * kopecks, style, ',',
                                                        &words, NULL, 0);
                        most = length > most ? length : most;
                        if (length > longest) {
                            longest = length;
                            best[0] = currency;
                            best[1] = c;
                            best[2] = fraction;
                            best[3] = style;
                            best_rubles = sign * rubles;
                            best_kopecks = sign * kopecks;
                        }
                    }
                    /* No amount is longer than the one found. */
                    for (i = 0; i < sizeof extremes / sizeof extremes[0]; ++i) {
                        length = nds_amount_in_words_ex(extremes[i].rubles, extremes[i].kopecks,
                                                        style, ',', &words, NULL, 0);
                        if (length == 0 || length > most) {
                            snprintf(what, sizeof what, "%s %s %s %s, %lld,%02lld",
                                     currency_codes[currency], case_names[c],
                                     fraction_names[fraction], styles[style],
                                     (long long)extremes[i].rubles,
                                     (long long)(extremes[i].kopecks < 0 ? -extremes[i].kopecks
                                                                         : extremes[i].kopecks));
                            fail(what, "is not spelled, or longer than the longest line found");
                        }
                    }
                }
            }
        }
    }
    if (longest + 1 > NDS_WORDS_SIZE) {
        fail("the longest words line", "does not fit NDS_WORDS_SIZE");
    }

    /* The longest line through the calculation, at 0 % so that the net
       amount is the same line, into the result's fields whole. */
    snprintf(text, sizeof text, "%lld.%02lld", (long long)best_rubles,
             (long long)(best_kopecks < 0 ? -best_kopecks : best_kopecks));
    nds_options_default(&options);
    options.rate = 0;
    options.rounding = NDS_ROUNDING_HALF_UP;
    options.style = best[3];
    words = words_options(best[0], best[1], best[2]);
    if (nds_calculate_words(text, strlen(text), &options, &words, &result) != NDS_OK) {
        fail(text, "does not calculate with the words options");
    } else {
        expect_integer("the gross words of the longest line", (long long)strlen(result.gross.words),
                       (long long)longest);
        expect_integer("the net words of the longest line", (long long)strlen(result.net.words),
                       (long long)longest);
    }
    printf("longest words line: %zu bytes of %d, %s, %s, %s, %s, %s\n", longest, NDS_WORDS_SIZE,
           currency_codes[best[0]], case_names[best[1]], fraction_names[best[2]], styles[best[3]],
           text);
}

/* --- The longest line --------------------------------------------------------- */

static size_t words_length(int64_t value) {
    return nds_number_in_words(value, NULL, 0);
}

static size_t line_length(int64_t rubles, int64_t kopecks, int style) {
    return nds_amount_in_words(rubles, kopecks, style, ',', NULL, 0);
}

/* The longest line of any amount, found group by group: a number's words
   are the words of each of its three-digit groups with the group's scale
   word, so the longest rubles take the longest group at each place; the
   rubles' currency word follows the units group and the kopecks' word the
   kopecks. The largest amount, 9 223 372 036 854 775 807 rubles, bounds
   only the top group: a top digit of 9 leaves the rest bound, but if its
   words are no longer than those of the best of 1 to 8, whose rest is free,
   it cannot make a longer line. The amount found is calculated too, at 0 %
   so that the net amount is the same line, into the result's fields. */
static void check_longest_line(void) {
    static const char* const styles[] = {"plain", "capital", "contract"};
    int64_t scale[7];
    int64_t groups[7];
    int64_t rubles = 0, kopecks = 0, value;
    size_t predicted, longest = 0, length;
    int place, style, sign, longestStyle = 0;
    char text[64], what[128];
    nds_options options;
    nds_result result;

    scale[0] = 1;
    for (place = 1; place < 7; ++place) {
        scale[place] = scale[place - 1] * 1000;
    }
    /* The units group with the currency word. */
    groups[0] = 1;
    for (value = 1; value < 1000; ++value) {
        if (line_length(value, 0, NDS_STYLE_PLAIN) > line_length(groups[0], 0, NDS_STYLE_PLAIN)) {
            groups[0] = value;
        }
    }
    for (place = 1; place < 7; ++place) {
        const int64_t last = place == 6 ? 8 : 999;
        groups[place] = 1;
        for (value = 1; value <= last; ++value) {
            if (words_length(value * scale[place]) > words_length(groups[place] * scale[place])) {
                groups[place] = value;
            }
        }
    }
    if (words_length(9 * scale[6]) > words_length(groups[6] * scale[6])) {
        fail("the longest line", "a top digit of 9 is longer: the search does not hold");
    }
    for (value = 0; value < 100; ++value) {
        if (line_length(1, value, NDS_STYLE_PLAIN) > line_length(1, kopecks, NDS_STYLE_PLAIN)) {
            kopecks = value;
        }
    }
    predicted = line_length(groups[0], 0, NDS_STYLE_PLAIN) +
                line_length(1, kopecks, NDS_STYLE_PLAIN) - line_length(1, 0, NDS_STYLE_PLAIN);
    for (place = 0; place < 7; ++place) {
        rubles += groups[place] * scale[place];
        if (place > 0) {
            predicted += words_length(groups[place] * scale[place]) + 1; /* and a space */
        }
    }
    /* The search above stands on the line being the sum of its groups. */
    expect_integer("the line of the longest amount, against the sum of its groups",
                   (long long)line_length(rubles, kopecks, NDS_STYLE_PLAIN), (long long)predicted);

    for (style = 0; style < 3; ++style) {
        for (sign = -1; sign <= 1; sign += 2) {
            length = line_length(sign * rubles, sign * kopecks, style);
            if (length > longest) {
                longest = length;
                longestStyle = style;
            }
            if (length + 1 > NDS_TEXT_SIZE) {
                snprintf(what, sizeof what, "%s, %lld,%02lld", styles[style],
                         (long long)(sign * rubles), (long long)kopecks);
                fail(what, "the line does not fit NDS_TEXT_SIZE");
            }
        }
    }

    snprintf(text, sizeof text, "-%lld.%02lld", (long long)rubles, (long long)kopecks);
    nds_options_default(&options);
    options.rate = 0;
    options.rounding = NDS_ROUNDING_HALF_UP;
    options.style = longestStyle;
    if (nds_calculate(text, strlen(text), &options, &result) != NDS_OK) {
        fail(text, "does not calculate");
    } else {
        length = line_length(-rubles, -kopecks, longestStyle);
        snprintf(what, sizeof what, "the gross words of %s", text);
        expect_integer(what, (long long)strlen(result.gross.words), (long long)length);
        snprintf(what, sizeof what, "the net words of %s", text);
        expect_integer(what, (long long)strlen(result.net.words), (long long)length);
        expect_integer("its rubles", result.gross.rubles, -rubles);
        expect_integer("its kopecks", result.gross.kopecks, -kopecks);
    }
    printf("longest line: %zu bytes of %d, %s, -%lld,%02lld\n", longest, NDS_TEXT_SIZE,
           styles[longestStyle], (long long)rubles, (long long)kopecks);
}

int main(int argc, char** argv) {
    int cases;
    if (argc != 2) {
        fprintf(stderr, "usage: consumer CASES.tsv\n");
        return 2;
    }
    expect_text("nds/version.h", NDS_VERSION, NDS_EXPECTED_VERSION);
    expect_text("nds_version()", nds_version(), NDS_EXPECTED_VERSION);
    cases = run_cases(argv[1]);
    check_failures();
    check_words();
    check_longest_line();
    check_words_options();
    check_words_sizes();
    check_longest_words_line();
    printf("%d cases\n", cases);
    return failures == 0 ? 0 : 1;
}
