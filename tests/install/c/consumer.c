/* A C program of someone else's, built as C99 against the installed nds and
   its C interface only. Runs the shared table of cases (as c_consume.sh
   writes it: one case a line, tab-separated) through nds_calculate, checks
   the failures and the options that the calculation refuses, the cutting of
   the words into a short buffer, and that NDS_TEXT_SIZE holds the longest
   line there is. Prints the number of cases it ran; exits 1 on any fault.
   Usage: consumer CASES.tsv */
#include <nds/c.h>
#include <nds/version.h>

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
    printf("%d cases\n", cases);
    return failures == 0 ? 0 : 1;
}
