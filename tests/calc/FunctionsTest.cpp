// The add-in's functions without an office: Calc's arguments as Values, the
// results and the two exceptions that NdsAddIn.cpp turns into Calc's errors.

#include "calc/Functions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ExpectThrow.h"
#include "nds/nds.h"

namespace {

using nds::calc::AmountError;
using nds::calc::OptionError;
using nds::calc::Value;
using nds::calc::Words;

const Value kOmitted = std::monostate{};

// NDSWORDS(amount; style; currency; case; fraction) as a formula gives them.
struct WordsCase {
    const char* name;
    Value amount;
    Value style;
    Value currency;
    Value grammaticalCase;
    Value fraction;
    const char* words;
};

TEST(calc_words, options_as_calc_passes_them) {
    const WordsCase cases[] = {
        // The one- and two-argument formulas of sheets written before the
        // other options: exactly their old lines (the contract style's
        // figures grouped by a no-break space).
        {"amount only", 1180.0, kOmitted, kOmitted, kOmitted, kOmitted,
         "одна тысяча сто восемьдесят рублей 00 копеек"},
        {"contract", std::string_view("1180"), std::string_view("contract"), kOmitted, kOmitted,
         kOmitted, "1\u00a0180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек"},
        // A typed 1,005 is the double 1.00499999999999989...: read as shown.
        {"number as shown", 1.005, kOmitted, kOmitted, kOmitted, kOmitted, "один рубль 01 копейка"},
        {"genitive USD", 1180.0, kOmitted, std::string_view("USD"), std::string_view("genitive"),
         kOmitted, "одной тысячи ста восьмидесяти долларов США 00 центов"},
        {"kopecks in words", 1180.05, kOmitted, kOmitted, kOmitted, std::string_view("words"),
         "одна тысяча сто восемьдесят рублей пять копеек"},
        {"contract, genitive, words", std::string_view("1 180,01"), std::string_view("contract"),
         kOmitted, std::string_view("genitive"), std::string_view("words"),
         "1\u00a0180,01 (Одной тысячи ста восьмидесяти) рублей одной копейки"},
        // The library's matching: Cyrillic case and spaces ignored, RUR.
        {"Russian case name", 21.0, kOmitted, kOmitted, std::string_view(" Родительный "), kOmitted,
         "двадцати одного рубля 00 копеек"},
        {"code in lower case", 1.0, kOmitted, std::string_view("eur"), kOmitted, kOmitted,
         "один евро 00 евроцентов"},
        {"RUR", 2.0, kOmitted, std::string_view("RUR"), kOmitted, kOmitted, "два рубля 00 копеек"},
        // =NDSWORDS(A1;;"USD"), an empty text and a blank cell (the number
        // 0) are each the default.
        {"omitted middle", 5.0, kOmitted, std::string_view("USD"), kOmitted, kOmitted,
         "пять долларов США 00 центов"},
        {"empty texts", 5.0, std::string_view(""), std::string_view(""), std::string_view(""),
         std::string_view(""), "пять рублей 00 копеек"},
        {"blank cells", 5.0, 0.0, 0.0, 0.0, 0.0, "пять рублей 00 копеек"},
        {"blank row", std::string_view(""), kOmitted, std::string_view("USD"),
         std::string_view("dative"), std::string_view("words"), ""},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Words(c.amount, c.style, c.currency, c.grammaticalCase, c.fraction), c.words);
    }
}

// Each words option refused with the library's refusal under its name, for
// a blank row as well; a bad amount after good options is the amount's.
TEST(calc_words, refusals) {
    const std::string currencies(nds::CurrencyWords());
    ExpectThrowWithMessage<OptionError>(
        [] { Words(1.0, std::string_view("plane"), kOmitted, kOmitted, kOmitted); },
        "style: 'plane' is not one of: plain, capital, contract");
    ExpectThrowWithMessage<OptionError>([] { Words(1.0, 1.0, kOmitted, kOmitted, kOmitted); },
                                        "style: '1' is not one of: plain, capital, contract");
    ExpectThrowWithMessage<OptionError>(
        [] { Words(1.0, kOmitted, std::string_view("usd2"), kOmitted, kOmitted); },
        "currency: 'usd2' is not one of: " + currencies);
    ExpectThrowWithMessage<OptionError>(
        [] { Words(std::string_view(""), kOmitted, std::string_view("RUBL"), kOmitted, kOmitted); },
        "currency: 'RUBL' is not one of: " + currencies);
    ExpectThrowWithMessage<OptionError>(
        [] { Words(1.0, kOmitted, kOmitted, std::string_view("родительныйй"), kOmitted); },
        "case: 'родительныйй' is not one of: " + std::string(nds::CaseWords()));
    ExpectThrowWithMessage<OptionError>([] { Words(1.0, kOmitted, kOmitted, kOmitted, 2.5); },
                                        "fraction: '2.5' is not one of: digits, words");
    ExpectThrowWithMessage<AmountError>(
        [] {
            Words(std::string_view("abc"), kOmitted, std::string_view("USD"), kOmitted, kOmitted);
        },
        "Неверный формат входных данных!");
}

// NDSVAT's direction and rounding through the same reading.
TEST(calc_vat, direction_and_rounding_words) {
    EXPECT_EQ(nds::calc::Vat(1000.0, 22.0, std::string_view(" NET "), std::string_view("Half-Up")),
              220.0);
    EXPECT_EQ(nds::calc::Vat(1180.0, kOmitted, 0.0, kOmitted), 180.0);
    ExpectThrowWithMessage<OptionError>(
        [] { nds::calc::Vat(1180.0, kOmitted, std::string_view("брутто"), kOmitted); },
        "direction: 'брутто' is not one of: gross, net");
    ExpectThrowWithMessage<OptionError>(
        [] { nds::calc::Net(1180.0, kOmitted, std::string_view("half_up")); },
        "rounding: 'half_up' is not one of: auto, calculator, half-up");
}

}  // namespace
