/* The library's C interface: the calculation and the words for callers that
   cannot use C++ (C, C#, VBA, 1C, ctypes, WebAssembly). Plain C99; it also
   compiles as C++. Every function returns normally: no C++ exception and no
   longjmp leaves it. Texts are UTF-8 and NUL-terminated. */
#ifndef NDS_C_H
#define NDS_C_H

/* A C header: C's headers and typedefs, whatever a C++ linter prefers. */
/* NOLINTBEGIN(modernize-deprecated-headers, modernize-use-using) */

#include <stddef.h>
#include <stdint.h>

#include "nds/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The size of every text field of nds_amount, NUL included: it holds the
   longest line of any style, negatives and the largest amount included. */
#define NDS_TEXT_SIZE 640

/* The longest text that nds_calculate reads, 2^31 - 1 bytes. A longer
   length is refused with NDS_ERROR_BAD_OPTION before a byte of the text is
   read, whatever memory there is: SIZE_MAX and SIZE_MAX / 4 alike. */
#define NDS_MAX_TEXT_LENGTH 2147483647

/* What nds_calculate returns: 0, or why there are no amounts. The first four
   failures are the user's input (nds_message gives their text); the others
   are the caller's. */
typedef enum nds_error {
    NDS_OK = 0,
    NDS_ERROR_EMPTY = 1, /* nothing but spaces: "Введите число!" */
    NDS_ERROR_BAD_FORMAT = 2, /* not a number: "Неверный формат входных данных!" */
    NDS_ERROR_INVALID_OP = 3, /* 2^63 rubles or more: "Invalid floating point operation." */
    NDS_ERROR_OVERFLOW = 4,   /* beyond a double: "Floating point overflow." */
    NDS_ERROR_BAD_OPTION = 5, /* an option out of range, a null pointer, or a length
                                 beyond NDS_MAX_TEXT_LENGTH */
    NDS_ERROR_OUT_OF_MEMORY = 6
} nds_error;

typedef enum nds_direction { NDS_FROM_GROSS = 0, NDS_FROM_NET = 1 } nds_direction;

typedef enum nds_rounding {
    NDS_ROUNDING_AUTO = 0, /* calculator at 18 %, half-up at every other rate */
    NDS_ROUNDING_CALCULATOR = 1,
    NDS_ROUNDING_HALF_UP = 2
} nds_rounding;

typedef enum nds_style {
    NDS_STYLE_PLAIN = 0, /* одна тысяча сто восемьдесят рублей 00 копеек */
    NDS_STYLE_CAPITAL = 1, /* Одна тысяча сто восемьдесят рублей 00 копеек */
    NDS_STYLE_CONTRACT = 2 /* 1 180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек */
} nds_style;

/* Plain ints rather than the enums, so that the layout is the same for every
   compiler and language that declares it. */
typedef struct nds_options {
    int direction;          /* nds_direction */
    int rate;               /* a whole percent, 0 ... 100 */
    int rounding;           /* nds_rounding */
    int style;              /* nds_style, of the three words lines */
    char decimal_separator; /* read and written: printable ASCII, no digit, + - e E */
} nds_options;

typedef struct nds_amount {
    char number[NDS_TEXT_SIZE]; /* "1180,00" */
    char words[NDS_TEXT_SIZE]; /* "одна тысяча сто восемьдесят рублей 00 копеек" */
    int64_t rubles;  /* both carry the sign of a negative amount */
    int64_t kopecks; /* -99 ... 99 */
} nds_amount;

typedef struct nds_result {
    nds_amount gross; /* including VAT */
    nds_amount net;   /* without VAT */
    nds_amount vat;
} nds_result;

/* Sets the defaults: from the gross amount, 18 %, auto rounding, plain
   words, "." as the separator. */
NDS_API void nds_options_default(nds_options* options);

/* Calculates the three amounts from length bytes of text (which need not be
   NUL-terminated), at most NDS_MAX_TEXT_LENGTH. Null options mean the
   defaults. On any failure every field of the result is emptied (texts "",
   integers 0). NDS_ERROR_OUT_OF_MEMORY only for a text longer than 256
   bytes, which is normalised in memory of the call's own. */
NDS_API int nds_calculate(const char* text, size_t length, const nds_options* options,
                          nds_result* result);

/* Writes the words line of rubles and kopecks (both carrying the sign of a
   negative amount) in a style into buffer, NUL-terminated, and returns the
   length of the whole line without its NUL. When that is size or more, the
   line did not fit: buffer holds as much as fits, cut at a character, and
   nothing beyond size is written. size 0 writes nothing (buffer may be
   null). The kopecks lie in -99 ... 99 and carry the sign of the rubles
   (-5.25 is -5 and -25, -0.25 is 0 and -25). Kopecks outside that, kopecks
   of the other sign from the rubles (5 and -25), a style out of range or a
   separator that the calculation refuses write nothing and return 0. */
NDS_API size_t nds_amount_in_words(int64_t rubles, int64_t kopecks, int style, char separator,
                                   char* buffer, size_t size);

/* The same for the words of a whole number: "минус пять". */
NDS_API size_t nds_number_in_words(int64_t value, char* buffer, size_t size);

/* --- The words options: currency, case and kopecks in words ----------------
   Added after the functions above, at the library's version node NDS_2.1:
   a program that uses them says so when it is loaded by an older
   libnds.so.2. nds_options and nds_result stay as they were. */

/* The currencies by their ISO 4217 codes; each has a minor unit of 1/100. */
typedef enum nds_currency {
    NDS_CURRENCY_RUB = 0,
    NDS_CURRENCY_USD,
    NDS_CURRENCY_EUR,
    NDS_CURRENCY_CNY,
    NDS_CURRENCY_BYN,
    NDS_CURRENCY_KZT,
    NDS_CURRENCY_UAH,
    NDS_CURRENCY_GBP,
    NDS_CURRENCY_CHF,
    NDS_CURRENCY_TRY,
    NDS_CURRENCY_INR,
    NDS_CURRENCY_AMD,
    NDS_CURRENCY_AED
} nds_currency;

/* The case that every word of a line is put in; the accusative is that of
   an inanimate noun ("одну тысячу"). */
typedef enum nds_case {
    NDS_CASE_NOMINATIVE = 0,
    NDS_CASE_GENITIVE,
    NDS_CASE_DATIVE,
    NDS_CASE_ACCUSATIVE,
    NDS_CASE_INSTRUMENTAL,
    NDS_CASE_PREPOSITIONAL
} nds_case;

/* The kopecks as two digits ("05 копеек") or in words ("пять копеек"). */
typedef enum nds_fraction { NDS_FRACTION_DIGITS = 0, NDS_FRACTION_WORDS = 1 } nds_fraction;

/* The gender of what nds_number_in_words_ex counts: "одна", "две". */
typedef enum nds_gender {
    NDS_GENDER_MASCULINE = 0,
    NDS_GENDER_FEMININE,
    NDS_GENDER_NEUTER
} nds_gender;

/* The words options. Its first field is its size, so that fields can be
   added at its end; the functions take it as follows:
   - the fields that size covers whole are read, those beyond it take their
     defaults: a program built when there were fewer fields keeps its lines;
   - a size that does not cover currency, or that ends inside a field, is
     NDS_ERROR_BAD_OPTION;
   - a size beyond sizeof(nds_words_options) (a program built with a later
     header) is taken when every byte beyond this header's fields is 0, the
     defaults of the fields this library does not know, and is
     NDS_ERROR_BAD_OPTION otherwise, as is any size beyond 4096, unread;
   - a value that names no enumerator, and a reserved field other than 0,
     are NDS_ERROR_BAD_OPTION.
   Plain ints, as in nds_options; no padding on 32-bit or 64-bit targets. */
typedef struct nds_words_options {
    size_t size;          /* sizeof(nds_words_options), set by nds_words_options_default */
    int currency;         /* nds_currency */
    int grammatical_case; /* nds_case */
    int fraction;         /* nds_fraction */
    int reserved;         /* 0: the place of a later field */
} nds_words_options;

/* The largest size that the words options may claim; beyond it they are
   refused without a byte being read. */
#define NDS_WORDS_OPTIONS_MAX_SIZE 4096

/* Sets the size and the defaults: rubles, the nominative, kopecks in
   digits, the lines of nds_calculate. */
NDS_API void nds_words_options_default(nds_words_options* words);

/* The size of every words field of nds_words_amount, NUL included: the
   longest line of any options, style and amount (752 bytes: the contract
   style, CHF, the instrumental, -4 484 484 484 484 484 484,84, kopecks in
   words; "четырьмястами восемьюдесятью четырьмя" outgrows the 8s) with room
   to spare. nds_amount's fields are too short for the lines of another case
   or currency, and its layout is fixed. */
#define NDS_WORDS_SIZE 1024

typedef struct nds_words_amount {
    char number[NDS_TEXT_SIZE]; /* "1180,00" */
    char words[NDS_WORDS_SIZE]; /* "одной тысячи ста восьмидесяти долларов США 00 центов" */
    int64_t rubles;             /* both carry the sign of a negative amount */
    int64_t kopecks;            /* -99 ... 99 */
} nds_words_amount;

typedef struct nds_words_result {
    nds_words_amount gross; /* including VAT */
    nds_words_amount net;   /* without VAT */
    nds_words_amount vat;
} nds_words_result;

/* nds_calculate with the words options of the three lines: null words mean
   the defaults, and then every field is what nds_calculate writes. Refused
   words options are NDS_ERROR_BAD_OPTION, with every field emptied. */
NDS_API int nds_calculate_words(const char* text, size_t length, const nds_options* options,
                                const nds_words_options* words, nds_words_result* result);

/* nds_amount_in_words with the words options (null: the defaults), into the
   caller's buffer the same way; refused words options, like every other
   refusal there, write nothing and return 0. */
NDS_API size_t nds_amount_in_words_ex(int64_t rubles, int64_t kopecks, int style, char separator,
                                      const nds_words_options* words, char* buffer, size_t size);

/* The words of a whole number in a case (nds_case) and the gender of what
   it counts (nds_gender), without a space at either end: "десяти" in
   "10 (десяти) дней", "двадцати одной" for 21 in the genitive feminine.
   Written as nds_number_in_words does; a case or gender out of range
   writes nothing and returns 0. */
NDS_API size_t nds_number_in_words_ex(int64_t value, int grammatical_case, int gender, char* buffer,
                                      size_t size);

/* The message of an nds_error: the calculator's text for the user's four,
   an English sentence for the others, "" for NDS_OK. Never null. */
NDS_API const char* nds_message(int error);

/* The library's version, "1.0.2.1". */
NDS_API const char* nds_version(void);

#ifdef __cplusplus
}
#endif

/* NOLINTEND(modernize-deprecated-headers, modernize-use-using) */

#endif /* NDS_C_H */
